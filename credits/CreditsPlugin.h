#pragma once
// The library's one exported object: it makes ScrollingCredits controls for a host.
#include <QObject>

#include "platform/embed/EmbeddedControl.h"

namespace kestrine {

class CreditsPlugin : public QObject, public ControlFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KESTRINE_CONTROL_FACTORY_IID FILE "PrjScrollingCredits.json")
    Q_INTERFACES(kestrine::ControlFactory)
public:
    EmbeddedControl* createControl(const QString& className, ControlSite& site, QWidget* parent) override;
};

}  // namespace kestrine
