#pragma once
// The browser plug-in's one exported object: it makes browser windows for the program.
#include <QObject>

#include "browser/BrowserInterface.h"

namespace kestrine {

class BrowserPlugin : public QObject, public BrowserFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KESTRINE_BROWSER_FACTORY_IID)
    Q_INTERFACES(kestrine::BrowserFactory)
public:
    BrowserWindow* createBrowser(const BrowserPages& pages) override;
};

}  // namespace kestrine
