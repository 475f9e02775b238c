#include "records/ToolbarCommands.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>

#include "app/AppState.h"
#include "app/MainWindowParts.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "platform/widgets/KeyedToolbar.h"
#include "records/RecordEditing.h"
#include "records/RecordNavigation.h"
#include "users/UserList.h"

namespace kestrine {

ToolbarCommands::ToolbarCommands(MainWindowParts& parts) : p_(parts) {}

void ToolbarCommands::Toolbar1_ButtonClick(const QString& key)
{
    using Switches = RecordNavigation::Switches;
    RecordNavigation& nav = *p_.navigation;
    RecordEditing& edit = *p_.editing;
    const auto withCount = [&](auto move) {
        if (nav.held())
            return;
        ignoreError([&] { nav.showRecordCount(); });
        move();
    };

    if (key == QLatin1String("close"))
        ignoreError([&] { p_.shell->mnuexit_Click(); });
    else if (key == QLatin1String("adduser"))
        ignoreError([&] { p_.users->mnuAddUser_Click(); });
    else if (key == QLatin1String("newrecord"))
        ignoreError([&] { edit.mnuAddNew_Click(); });
    else if (key == QLatin1String("editrecord"))
        ignoreError([&] { edit.mnuEditRecords_Click(); });
    else if (key == QLatin1String("save"))
        ignoreError([&] {
            if (p_.ui->cmbUsers->currentText().isEmpty())
                p_.state->prompts.inform(QStringLiteral("You must enter new data or edit first"));
            else
                edit.mnuSave_Click();
        });
    else if (key == QLatin1String("cancel"))
        ignoreError([&] { edit.mnuCancel_Click(); });
    else if (key == QLatin1String("deleterecord"))
        ignoreError([&] { edit.mnuDelete_Click(); });
    else if (key == QLatin1String("help"))
        trapCommon(p_.state->errors, [&] { p_.shell->mnuContents_Click(); });
    else if (key == QLatin1String("Min"))
        compactView();
    else if (key == QLatin1String("Max"))
        fullView();
    else if (key == QLatin1String("BOF"))
        withCount([&] { nav.moveFirst(Switches::ToolbarOnly); });
    else if (key == QLatin1String("Previous"))
        withCount([&] { nav.movePrevious(Switches::ToolbarOnly); });
    else if (key == QLatin1String("Next"))
        withCount([&] { nav.moveNext(Switches::ToolbarOnly); });
    else if (key == QLatin1String("EOF"))
        withCount([&] { nav.moveLast(Switches::ToolbarOnly); });
}

void ToolbarCommands::compactView()
{
    ignoreErrors({
        [&] { setWindowHeight(p_.window, kCompactHeight); },
        [&] { p_.state->ViewSize = 1; },
        [&] {
            p_.toolbar->button(QStringLiteral("Min"))->setEnabled(false);
            p_.toolbar->button(QStringLiteral("Max"))->setEnabled(true);
        },
    });
}

void ToolbarCommands::fullView()
{
    ignoreErrors({
        [&] { setWindowHeight(p_.window, kFullHeight); },
        [&] { p_.state->ViewSize = 2; },
        [&] {
            p_.toolbar->button(QStringLiteral("Min"))->setEnabled(true);
            p_.toolbar->button(QStringLiteral("Max"))->setEnabled(false);
        },
        [&] {
            // Move up in 500-twip steps until the bottom is above the screen's. A window that
            // cannot move (maximised, or held by the window manager) ends the loop at once.
            const double screen = screenHeightTwips(p_.window->screen());
            QWidget* w = p_.window;
            if (screen - windowOuterHeight(w) >= windowTop(w))
                return;
            while (screen - windowOuterHeight(w) <= windowTop(w)) {
                const double before = windowTop(w);
                setWindowTop(w, before - 500);
                if (windowTop(w) >= before)
                    break;
            }
        },
    });
}

}  // namespace kestrine
