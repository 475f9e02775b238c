#pragma once
// The contract between a host window and a control that lives in a plug-in library. Both sides
// include only this header: the host never sees the control's class, and the plug-in never sees
// the host's. The host reaches the control's properties and methods by member identifier
// through Invoke, keeps the control's stored properties in a PropertyBag of its own, and hears
// of changed properties through its ControlSite.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtPlugin>

class QWidget;

namespace kestrine {

enum class InvokeKind { Method, PropertyGet, PropertyPut };

enum class DispatchStatus {
    Ok,
    MemberNotFound,  // no member with that identifier, or not of that kind
    BadArgumentCount,
    TypeMismatch,
};

struct DispatchResult {
    DispatchStatus status = DispatchStatus::Ok;
    QVariant value;  // a property's value for a get; empty otherwise
};

// The host's store of a control's saved properties.
class PropertyBag {
public:
    virtual ~PropertyBag() = default;
    virtual QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const = 0;
    // A value equal to its default is not kept.
    virtual void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue) = 0;
};

// What the host offers the control it holds.
class ControlSite {
public:
    virtual ~ControlSite() = default;
    virtual PropertyBag& properties() = 0;
    // A property's value changed; the host may save it.
    virtual void PropertyChanged(const QString& name) = 0;
};

// A control made by a plug-in: a widget child of the host's window.
class EmbeddedControl {
public:
    virtual ~EmbeddedControl() = default;
    virtual QWidget* widget() = 0;
    virtual DispatchResult Invoke(qint32 memberId, InvokeKind kind, const QVariantList& args) = 0;
    virtual void ReadProperties(const PropertyBag& bag) = 0;
    virtual void WriteProperties(PropertyBag& bag) = 0;
};

// The one object a control plug-in exports. Its metadata lists the class names it makes under
// "Classes", so a host finds the right library without loading every one.
class ControlFactory {
public:
    virtual ~ControlFactory() = default;
    // A new control of the class as a child of parent, or nullptr for a class it does not make.
    virtual EmbeddedControl* createControl(const QString& className, ControlSite& site, QWidget* parent) = 0;
};

}  // namespace kestrine

#define KESTRINE_CONTROL_FACTORY_IID "com.pellucor.Kestrine.ControlFactory/1.0"
Q_DECLARE_INTERFACE(kestrine::ControlFactory, KESTRINE_CONTROL_FACTORY_IID)
