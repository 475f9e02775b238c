#pragma once
// The browser window's controls for tests, found by their object names. The window may come
// from its plug-in, whose classes are its own: the controls are reached as Qt's classes.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

class BrowserForm {
public:
    explicit BrowserForm(QWidget* window) : window_(window) { }

private:
    QWidget* window_;

    // Every control must be there: a missing one is a broken form, not a skipped check.
    template <typename T>
    T* find(const char* name) const
    {
        T* found = window_->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("the browser window has no %s named %s", T::staticMetaObject.className(), name);
        return found;
    }

public:
    QToolBar* tbToolBar = find<QToolBar>("tbToolBar");
    QWidget* picAddress = find<QWidget>("picAddress");
    QLabel* lblAddress = find<QLabel>("lblAddress");
    QComboBox* cboAddress = find<QComboBox>("cboAddress");
    QWidget* brwWebBrowser = find<QWidget>("brwWebBrowser");
    QTimer* timTimer = find<QTimer>("timTimer");
    QWidget* inner = find<QWidget>("centralwidget");
    QMenuBar* menubar = find<QMenuBar>("menubar");
    QAction* mnuclose = find<QAction>("mnuclose");
    QAction* mnuPLHome = find<QAction>("mnuPLHome");
    QAction* mnuwebfaq = find<QAction>("mnuwebfaq");
    QAction* mnusnipwell = find<QAction>("mnusnipwell");
};
