#include "about/AboutMenu.h"

#include <QAction>
#include <QWidget>

#include "about/frmAbout.h"
#include "shell/AppState.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/WindowStacking.h"

namespace kestrine {

AboutMenu::AboutMenu(AppState& state, QWidget* mainWindow, QAction* mnuAbout)
    : state_(state), mainWindow_(mainWindow)
{
    connect(mnuAbout, &QAction::triggered, this, [this] { mnuAbout_Click(); });
}

void AboutMenu::mnuAbout_Click()
{
    trapCommon(state_.errors, [&] {
        SetTopmost(mainWindow_, HWND_NOTOPMOST);
        frmAbout about(state_, systemRegistry(), mainWindow_);
        connect(&about, &frmAbout::putMainWindowOnTop, this, [this] { SetTopmost(mainWindow_, HWND_TOPMOST); });
        about.Form_Load();
        about.exec();
    });
}

}  // namespace kestrine
