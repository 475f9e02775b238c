#pragma once
// Driving real widgets as a user does: click a toolbar button, type into a box, read a combo's
// items, find the window of a class that is on screen.
#include <QApplication>
#include <QComboBox>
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

// Focus the box (which selects what it holds), then type; characters beyond what keyClick can
// name arrive as a key press that carries them.
inline void typeInto(QWidget* box, const QString& text)
{
    QApplication::setActiveWindow(box->window());
    box->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The same over what the box holds; an empty text erases it.
inline void typeOver(QWidget* box, const QString& text)
{
    if (!text.isEmpty())
        return typeInto(box, text);
    typeInto(box, {});
    QTest::keyClick(box, Qt::Key_Backspace);
}

inline QStringList comboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The visible top-level window of the class, e.g. "kestrine::frmAddUser"; nullptr when none.
inline QWidget* shownWindow(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(className) && w->isVisible())
            return w;
    return nullptr;
}
