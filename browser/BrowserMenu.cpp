/*
 * Opens the browser window from the menu. A click looks up its page's address, and showBrowser
 * either brings the open window forward or gets a new one from the plug-in, wires it up and loads
 * it. The window belongs to itself: widget_ turns null when it has been deleted, and that alone
 * decides whether a new one is made. The window's "&Close" calls back here to restack the main
 * window.
 */
#include "browser/BrowserMenu.h"

#include <QAction>
#include <QWidget>

#include "shell/SharedValues.h"
#include "browser/BrowserLoader.h"
#include "browser/BrowserPages.h"
#include "platform/CentreForm.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/MainWindowStacking.h"

namespace kestrine {

BrowserMenu::BrowserMenu(Prompts& prompts, const CRegSettings& settings, const SharedValues& values,
                         MainWindowStacking& stacking, QWidget* mainWindow, QAction* mnuPLHomeSite,
                         QAction* mnuLogInWeb, QAction* mnuFaqSite)
    : prompts_(prompts), settings_(settings), values_(values), stacking_(stacking), mainWindow_(mainWindow)
{
    connect(mnuPLHomeSite, &QAction::triggered, this, [this] { mnuPLHomeSite_Click(); });
    connect(mnuLogInWeb, &QAction::triggered, this, [this] { mnuLogInWeb_Click(); });
    connect(mnuFaqSite, &QAction::triggered, this, [this] { mnuFaqSite_Click(); });
}

void BrowserMenu::mnuPLHomeSite_Click()
{
    ignoreErrors({
        [&] { showBrowser(pageAddress(settings_, kMakerPage)); },
        [&] { stacking_.ownWindowOpens(); },
    });
}

void BrowserMenu::mnuLogInWeb_Click()
{
    ignoreErrors({
        [&] { showBrowser(pageAddress(settings_, kProductPage)); },
        [&] { stacking_.ownWindowOpens(); },
    });
}

void BrowserMenu::mnuFaqSite_Click()
{
    ignoreError([&] { showBrowser(pageAddress(settings_, kFaqPage)); });
}

void BrowserMenu::showBrowser(const QString& address)
{
    // window_ keeps its old value after the window has deleted itself, so it may be used only
    // while widget_ is not null.
    if (widget_) {
        window_->setStartingAddress(address);
        widget_->show();
        widget_->raise();
        widget_->activateWindow();
        return;
    }
    BrowserWindow* window = nullptr;
    try {
        window = browserFactory().createBrowser(readBrowserPages(settings_, values_.productName));
    } catch (const AppError& error) {
        // The menu goes on without a window. The user hears of it once; the reason, for whoever
        // installed the program, goes to the log each time.
        qWarning("%s", qPrintable(error.description));
        // Set before the message is shown, so that a second failed click cannot bring it up again,
        // even while the box is open.
        if (!toldUnavailable_) {
            toldUnavailable_ = true;
            MessageRequest box;
            box.text = QStringLiteral("The web pages cannot be shown: the browser plug-in ")
                       + QStringLiteral(KESTRINE_BROWSER_PLUGIN_FILE)
                       + QStringLiteral(" is missing or damaged. Reinstall Kestrine to repair it.");
            box.title = values_.productName;
            box.icon = Icon::Exclamation;
            prompts_.message(box);
        }
        // Both members are left as they were and browserFactory() remembers only a success, so the
        // next click tries the loading again.
        throw;
    }
    window_ = window;
    widget_ = window->widget();
    window_->connectPutMainWindowOnTop(this, [this] { putMainWindowOnTop(); });
    window_->setStartingAddress(address);
    // Over the main window that opened it, not at the screen's corner.
    CentreOn(widget_, mainWindow_);
    // Last, because it reads the address set above and shows the window where it has just been
    // placed.
    window_->Form_Load();
}

void BrowserMenu::putMainWindowOnTop()
{
    if (!mainWindow_->isMinimized())
        stacking_.ownWindowCloses();
}

}  // namespace kestrine
