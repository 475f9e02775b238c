/*
 * Opens the About window from the menu action, bracketing it with calls that tell the stacking
 * object when it opens and when OK or Esc closes it. The dialog lives on the stack for one
 * showing.
 */
#include "about/AboutMenu.h"

#include <QAction>
#include <QWidget>

#include "about/frmAbout.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/MainWindowStacking.h"

namespace kestrine {

AboutMenu::AboutMenu(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
                     MainWindowStacking& stacking, QWidget* mainWindow, QAction* mnuAbout)
    : prompts_(prompts), errors_(errors), values_(values), stacking_(stacking), mainWindow_(mainWindow)
{
    connect(mnuAbout, &QAction::triggered, this, [this] { mnuAbout_Click(); });
}

void AboutMenu::mnuAbout_Click()
{
    trapCommon(errors_, [&] {
        stacking_.ownWindowOpens();
        frmAbout about(prompts_, errors_, values_, systemRegistry(), mainWindow_);
        // Connected before exec(), which blocks until the dialog has closed.
        connect(&about, &frmAbout::putMainWindowOnTop, this, [this] { stacking_.ownWindowCloses(); });
        about.Form_Load();
        about.exec();
    });
}

}  // namespace kestrine
