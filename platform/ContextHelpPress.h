#pragma once
// The right mouse button on a control that explains itself asks for its explanation and does
// nothing else: the control does not see the press, takes no focus and opens no menu of its own.
// The context-menu key on such a control, when it has the focus, asks the same.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <initializer_list>

class QWidget;
class QWindow;
class QMouseEvent;

namespace kestrine {

class ContextHelpPress : public QObject {
    Q_OBJECT
public:
    explicit ContextHelpPress(QObject* parent = nullptr);
    ~ContextHelpPress() override;

    void watch(std::initializer_list<QWidget*> controls);

signals:
    void requested(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The watched control that a press on `hit` belongs to: `hit` itself, or the control whose
    // inner part (a widget without a name of its own) it is.
    QWidget* controlOf(QWidget* hit) const;
    bool onWindow(QWindow* window, QMouseEvent* event);
    bool onWidget(QWidget* widget, QMouseEvent* event);
    void ask(QWidget* control);

    QSet<QWidget*> controls_;
    QPointer<QWidget> swallowRelease_;  // the control whose press was taken, until its release
};

}  // namespace kestrine
