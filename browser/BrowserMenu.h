#pragma once
// The main window's three Help-menu items that open the browser window, each on its own first
// page. The maker's site and the product page take the main window out of the top-most band so
// that the browser can come in front of it; the FAQ leaves the band as it is.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "browser/BrowserInterface.h"

class QAction;

namespace kestrine {

class Prompts;
class CRegSettings;
struct SharedValues;
class MainWindowStacking;

class BrowserMenu : public QObject {
    Q_OBJECT
public:
    BrowserMenu(Prompts& prompts, const CRegSettings& settings, const SharedValues& values,
                MainWindowStacking& stacking, QWidget* mainWindow, QAction* mnuPLHomeSite,
                QAction* mnuLogInWeb, QAction* mnuFaqSite);

    void mnuPLHomeSite_Click();
    void mnuLogInWeb_Click();
    void mnuFaqSite_Click();

    // The browser's "&Close": the main window goes back on top unless it is minimised.
    void putMainWindowOnTop();

private:
    // Stores the address and shows the window: a new one loads on it, an open one only comes
    // forward and keeps its page.
    void showBrowser(const QString& address);

    Prompts& prompts_;
    const CRegSettings& settings_;
    const SharedValues& values_;
    MainWindowStacking& stacking_;
    QWidget* mainWindow_;
    BrowserWindow* window_ = nullptr;
    QPointer<QWidget> widget_;
    bool toldUnavailable_ = false;  // the user has been told that the window cannot be loaded
};

}  // namespace kestrine
