#pragma once
// A plug-in's control placed on a host window. It fills a placeholder widget of the window's
// form, whose dynamic properties are the control's stored properties, and is destroyed with
// the placeholder or with this object, whichever goes first. The host calls the control's
// members by their identifiers only.
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include "platform/embed/EmbeddedControl.h"

class QWidget;

namespace kestrine {

// A property bag over an object's dynamic properties.
class DynamicPropertyBag : public PropertyBag {
public:
    explicit DynamicPropertyBag(QObject* owner) : owner_(owner) { }
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const override;
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue) override;

private:
    QPointer<QObject> owner_;
};

class HostedControl : public ControlSite {
public:
    // Creates the control of the class inside placeholder and reads its stored properties.
    // Throws AppError when no plug-in makes the class.
    HostedControl(QWidget* placeholder, const QString& className);
    ~HostedControl() override;
    HostedControl(const HostedControl&) = delete;
    HostedControl& operator=(const HostedControl&) = delete;

    // Each throws AppError 438 for a member the control lacks, 450 for wrong arguments,
    // 13 for a value of the wrong type, 424 once the control is gone.
    QVariant get(qint32 memberId);
    void put(qint32 memberId, const QVariant& value);
    QVariant call(qint32 memberId, const QVariantList& args = {});

    // Lets the control write its properties into the placeholder's stored properties.
    void save();
    QWidget* widget() const { return widget_; }
    // Names the control reported changed, in order.
    const QStringList& changedProperties() const { return changed_; }

    PropertyBag& properties() override { return bag_; }
    void PropertyChanged(const QString& name) override;

private:
    QVariant invoke(qint32 memberId, InvokeKind kind, const QVariantList& args);

    DynamicPropertyBag bag_;
    EmbeddedControl* control_ = nullptr;
    QPointer<QWidget> widget_;
    QStringList changed_;
};

}  // namespace kestrine
