/*
 * Places a plug-in's control inside a placeholder widget and carries member calls and stored
 * properties between it and the host. get, put and call all pass through invoke, which turns the
 * control's status into a value or an AppError. The placeholder may be destroyed first, so
 * widget_, which Qt clears by itself, decides whether control_ may still be used.
 */
#include "platform/embed/HostedControl.h"

#include <QVBoxLayout>
#include <QWidget>

#include "platform/Errors.h"
#include "platform/embed/ControlLoader.h"

namespace kestrine {

QVariant DynamicPropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const
{
    // An invalid value means that the property is not set or that the owner is gone; both give the
    // default.
    const QVariant value = owner_ ? owner_->property(name.toUtf8().constData()) : QVariant();
    return value.isValid() ? value : defaultValue;
}

void DynamicPropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue)
{
    if (!owner_)
        return;
    // An empty variant removes the dynamic property: a default is not kept.
    owner_->setProperty(name.toUtf8().constData(), value == defaultValue ? QVariant() : value);
}

HostedControl::HostedControl(QWidget* placeholder, const QString& className) : bag_(placeholder)
{
    // The members are initialized by now, so the control can already use this site and its bag
    // while it is being created. If creation throws, the placeholder has not been given a layout.
    control_ = createControl(className, *this, placeholder);
    widget_ = control_->widget();
    auto* layout = new QVBoxLayout(placeholder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget_);
    control_->ReadProperties(bag_);
}

// If the placeholder went first, widget_ is null and the delete does nothing. control_ is not
// deleted separately, so the control has to go with its widget.
HostedControl::~HostedControl()
{
    // The control must not outlive the site it reports to.
    delete widget_.data();
}

void HostedControl::PropertyChanged(const QString& name)
{
    // A name is added at each report, so a property that changes twice is listed twice.
    changed_.append(name);
}

void HostedControl::save()
{
    if (widget_)
        control_->WriteProperties(bag_);
}

QVariant HostedControl::invoke(qint32 memberId, InvokeKind kind, const QVariantList& args)
{
    const QString source = QStringLiteral("Kestrine");
    // This test must come before control_ is used, as that plain pointer is not cleared when the
    // control is destroyed.
    if (!widget_)
        throw AppError(ErrObjectRequired, source, QStringLiteral("Object required"));
    const DispatchResult result = control_->Invoke(memberId, kind, args);
    switch (result.status) {
    case DispatchStatus::Ok: return result.value;
    case DispatchStatus::MemberNotFound:
        throw AppError(438, source, QStringLiteral("Object doesn't support this property or method"));
    case DispatchStatus::BadArgumentCount:
        throw AppError(450, source, QStringLiteral("Wrong number of arguments or invalid property assignment"));
    case DispatchStatus::TypeMismatch: throw AppError(13, source, QStringLiteral("Type mismatch"));
    }
    // Reached only if a plug-in returns a status outside the enumeration.
    return {};
}

QVariant HostedControl::get(qint32 memberId)
{
    return invoke(memberId, InvokeKind::PropertyGet, {});
}

void HostedControl::put(qint32 memberId, const QVariant& value)
{
    // The new value travels as the single argument, and the returned value is dropped; a failure
    // still throws.
    invoke(memberId, InvokeKind::PropertyPut, {value});
}

QVariant HostedControl::call(qint32 memberId, const QVariantList& args)
{
    return invoke(memberId, InvokeKind::Method, args);
}

}  // namespace kestrine
