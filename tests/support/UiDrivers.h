#pragma once
// Driving real widgets as a user does: click a toolbar button, type into a box, read a combo's
// items, find the window of a class that is on screen.
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

#include "platform/widgets/KeyedToolbar.h"

// The button widget of a toolbar key; nullptr when the toolbar has no such key.
inline QWidget* toolbarWidget(const kestrine::KeyedToolbar& toolbar, const QString& key)
{
    const int at = toolbar.indexOf(key);
    return at ? toolbar.widgetForAction(toolbar.button(at)) : nullptr;
}

inline void clickToolbar(const kestrine::KeyedToolbar& toolbar, const QString& key)
{
    QWidget* button = toolbarWidget(toolbar, key);
    QVERIFY2(button, qPrintable(key));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Key presses as a keyboard makes them, into the widget as it is; characters beyond what
// keyClick can name arrive as a key press that carries them.
inline void pressKeys(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Focus the box (which selects what it holds), then type.
inline void typeInto(QWidget* box, const QString& text)
{
    QApplication::setActiveWindow(box->window());
    box->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    pressKeys(box, text);
}

// The same over what the box holds; an empty text erases it.
inline void typeOver(QWidget* box, const QString& text)
{
    if (!text.isEmpty())
        return typeInto(box, text);
    typeInto(box, {});
    QTest::keyClick(box, Qt::Key_Backspace);
}

// Gives the control the keyboard focus in its active window. An editable combo box keeps the
// focus itself, not on its line edit, as a click or Tab leaves it.
inline bool focusForKeyboard(QWidget* control)
{
    QWidget* window = control->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    control->setFocus(Qt::TabFocusReason);
    return QTest::qWaitForWindowActive(window) && control->hasFocus();
}

// Keys as a keyboard sends them: to the window, which hands each one to the widget that has the
// focus, through that widget's own event filters.
inline void pressKeysInWindow(QWidget* window, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(window->windowHandle(), char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, window->windowHandle(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
}
inline void pressKeyInWindow(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

inline QStringList comboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// A point of `control` where a press lands on the control itself (or on a part of it without a
// name of its own), not on a control inside it, as a mouse finds it through the window.
inline QPoint landingPoint(QWidget* control)
{
    QWidget* top = control->window();
    const auto lands = [&](QPoint p) {
        QWidget* hit = top->childAt(control->mapTo(top, p));
        return hit == control || (hit && control->isAncestorOf(hit) && hit->objectName().isEmpty());
    };
    const QPoint centre = control->rect().center();
    if (lands(centre))
        return centre;
    for (int y = 2; y < control->height() - 2; y += 2)
        for (int x = 2; x < control->width() - 2; x += 2)
            if (lands({x, y}))
                return {x, y};
    return centre;
}

// The visible top-level window of the class, e.g. "kestrine::frmAddUser"; nullptr when none.
inline QWidget* shownWindow(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(className) && w->isVisible())
            return w;
    return nullptr;
}

// The child control of that class and object name; a missing one ends the test run, since every
// step after it would act on nothing.
template <typename T>
T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

// Runs `act` on the next modal window of class T as soon as it is shown; gives up after 20 s
// so that a window that never came cannot be acted on by a later test.
template <typename T>
void whenModal(std::function<void(T&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, since = QDeadlineTimer(20000)] {
        if (since.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(*w);
        }
    });
    timer->start();
}

// Opens the control's context menu as a right click does and chooses the item of that caption
// as the user reads it ("Copy", "Cut"); the menu may be modal or not. Returns whether the item
// was there, enabled, and chosen.
inline bool chooseFromContextMenu(QWidget* control, const QString& caption)
{
    bool chosen = false;
    bool done = false;
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [&, timer, since = QDeadlineTimer(5000)] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!since.hasExpired() && !(menu && menu->isVisible()))
            return;
        timer->stop();
        timer->deleteLater();
        done = true;
        if (!menu)
            return;
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == caption)
                item = a;
        menu->close();
        if (item && item->isEnabled()) {
            item->trigger();
            chosen = true;
        }
    });
    timer->start();
    const QPoint at = control->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
    QCoreApplication::sendEvent(control, &event);
    if (!QTest::qWaitFor([&] { return done; }, 6000))
        delete timer;
    return chosen;
}
