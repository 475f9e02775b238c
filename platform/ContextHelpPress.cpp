#include "platform/ContextHelpPress.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace kestrine {

namespace {

// Qt's own inner widgets (viewports, spin-box editors) are named "qt_...".
bool isInnerPart(const QWidget* widget)
{
    const QString name = widget->objectName();
    return name.isEmpty() || name.startsWith(QLatin1String("qt_"));
}

}  // namespace

ContextHelpPress::ContextHelpPress(QObject* parent) : QObject(parent)
{
    // The press is taken where the window receives it, before Qt hands it to a control and
    // gives that control the focus.
    qApp->installEventFilter(this);
}

ContextHelpPress::~ContextHelpPress()
{
    qApp->removeEventFilter(this);
}

void ContextHelpPress::watch(std::initializer_list<QWidget*> controls)
{
    for (QWidget* control : controls) {
        if (!control || controls_.contains(control))
            continue;
        controls_.insert(control);
        connect(control, &QObject::destroyed, this, [this, control] { controls_.remove(control); });
    }
}

QWidget* ContextHelpPress::controlOf(QWidget* hit) const
{
    for (QWidget* w = hit; w; w = w->parentWidget()) {
        if (controls_.contains(w))
            return w;
        if (w->isWindow() || !isInnerPart(w))
            return nullptr;
    }
    return nullptr;
}

void ContextHelpPress::ask(QWidget* control)
{
    emit requested(control);
}

bool ContextHelpPress::onWindow(QWindow* window, QMouseEvent* event)
{
    QWidget* top = nullptr;
    for (QWidget* control : std::as_const(controls_)) {
        if (control->window()->windowHandle() == window) {
            top = control->window();
            break;
        }
    }
    if (!top)
        return false;
    const QPoint at = top->mapFromGlobal(event->globalPosition().toPoint());
    QWidget* hit = top->childAt(at);
    QWidget* control = controlOf(hit ? hit : top);
    if (!control)
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        // The release that ends a taken press reaches nothing either.
        const bool taken = swallowRelease_ == control;
        swallowRelease_ = nullptr;
        return taken;
    }
    // A disabled control takes no mouse input, and so shows no explanation either.
    if (!control->isEnabled())
        return false;
    swallowRelease_ = control;
    // The second press of a double click is taken but asks nothing more.
    if (event->type() == QEvent::MouseButtonPress)
        ask(control);
    return true;
}

bool ContextHelpPress::onWidget(QWidget* widget, QMouseEvent* event)
{
    // A press sent straight to a widget (not through its window). Qt offers it to the parents
    // too when the widget ignores it; only the widget under the pointer asks.
    if (widget->childAt(event->position().toPoint()))
        return false;
    QWidget* control = controlOf(widget);
    if (!control || !control->isEnabled())
        return false;
    if (event->type() == QEvent::MouseButtonPress)
        ask(control);
    return true;
}

bool ContextHelpPress::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton)
            break;
        if (watched->isWindowType())
            return onWindow(static_cast<QWindow*>(watched), mouse);
        if (watched->isWidgetType() && event->type() != QEvent::MouseButtonRelease)
            return onWidget(static_cast<QWidget*>(watched), mouse);
        break;
    }
    case QEvent::ContextMenu: {
        auto* control = qobject_cast<QWidget*>(watched);
        if (!control || !controls_.contains(control))
            break;
        // The mouse's menu never opens; the keyboard's asks for the explanation.
        if (static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard
            && control->isEnabled())
            ask(control);
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrine
