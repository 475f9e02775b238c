#include "records/ToolbarCommands.h"

#include <QAction>
#include <QWidget>

#include "shell/CRegSettings.h"
#include "platform/Errors.h"
#include "platform/MainWindowShell.h"
#include "platform/Prompts.h"
#include "platform/TextConvert.h"
#include "platform/Twips.h"
#include "platform/widgets/KeyedToolbar.h"
#include "records/RecordEditing.h"
#include "records/RecordNavigation.h"
#include "records/UserListWindow.h"
#include "records/model/CurrentRecord.h"

namespace kestrine {

ToolbarCommands::ToolbarCommands(Prompts& prompts, ErrorReporter& errors, const CRegSettings& settings,
                                 CurrentRecord& record, const Widgets& widgets, MainWindowShell& shell,
                                 RecordNavigation& navigation, RecordEditing& editing, UserListWindow& users)
    : prompts_(prompts), errors_(errors), record_(record), w_(widgets), shell_(shell),
      navigation_(navigation), editing_(editing), users_(users), viewSize_(storedViewSize(settings))
{ }

qint16 ToolbarCommands::storedViewSize(const CRegSettings& settings)
{
    return textToSmallInt(settings.GetSetting(kSettings, QStringLiteral("WinSize"), QStringLiteral("2")))
        .value_or(0);
}

void ToolbarCommands::Toolbar1_ButtonClick(const QString& key)
{
    using Switches = RecordNavigation::Switches;
    RecordNavigation& nav = navigation_;
    RecordEditing& edit = editing_;
    const auto withCount = [&](auto move) { nav.countedMove(move); };

    if (key == QLatin1String("close"))
        ignoreError([&] { shell_.mnuexit_Click(); });
    else if (key == QLatin1String("adduser"))
        ignoreError([&] { users_.mnuAddUser_Click(); });
    else if (key == QLatin1String("newrecord"))
        ignoreError([&] { edit.mnuAddNew_Click(); });
    else if (key == QLatin1String("editrecord"))
        ignoreError([&] { edit.mnuEditRecords_Click(); });
    else if (key == QLatin1String("save"))
        ignoreError([&] {
            if (!record_.entering() || record_.value(CurrentRecord::UserName).isEmpty())
                prompts_.inform(kEnterOrEditFirst);
            else
                edit.mnuSave_Click();
        });
    else if (key == QLatin1String("cancel"))
        ignoreError([&] { edit.mnuCancel_Click(); });
    else if (key == QLatin1String("deleterecord"))
        ignoreError([&] { edit.mnuDelete_Click(); });
    else if (key == QLatin1String("help"))
        trapCommon(errors_, [&] { shell_.mnuContents_Click(); });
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

// Only the other size can be chosen.
void ToolbarCommands::enableSizeButtons(bool fullView)
{
    w_.toolbar->button(QStringLiteral("Min"))->setEnabled(fullView);
    w_.toolbar->button(QStringLiteral("Max"))->setEnabled(!fullView);
}

void ToolbarCommands::compactView()
{
    ignoreErrors({
        [&] { setWindowHeight(w_.window, kCompactHeight); },
        [&] { viewSize_ = 1; },
        [&] { enableSizeButtons(false); },
    });
}

void ToolbarCommands::fullView()
{
    ignoreErrors({
        [&] { setWindowHeight(w_.window, kFullHeight); },
        [&] { viewSize_ = 2; },
        [&] { enableSizeButtons(true); },
        [&] {
            // Move up in 500-twip steps until the bottom is above the screen's. A window that
            // cannot move (maximised, or held by the window manager) ends the loop at once.
            const double screen = screenHeightTwips(w_.window->screen());
            QWidget* w = w_.window;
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
