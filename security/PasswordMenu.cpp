/*
 * Both click handlers take one path: lower the main window, build a password window through
 * createWindow, title it, put it in its mode and run it modally. The window answers by signals,
 * which switch the two items and undo the lowering. The handlers differ in how they meet an error:
 * adding treats each step on its own, while changing gives up the remaining steps at the first
 * failure.
 */
#include "security/PasswordMenu.h"

#include <QAction>
#include <memory>

#include "platform/Errors.h"
#include "platform/MainWindowStacking.h"
#include "security/frmNewPassword.h"

namespace kestrine {

PasswordMenu::PasswordMenu(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
                           MasterPasswordStore store, MainWindowStacking& stacking, QWidget* mainWindow,
                           QAction* mnuAddNewPassword, QAction* mnuChangeDeletePass)
    : prompts_(prompts), errors_(errors), values_(values), store_(store), stacking_(stacking),
      main_(mainWindow), addItem_(mnuAddNewPassword), changeItem_(mnuChangeDeletePass)
{
    connect(addItem_, &QAction::triggered, this, [this] { mnuAddNewPassword_Click(); });
    connect(changeItem_, &QAction::triggered, this, [this] { mnuChangeDeletePass_Click(); });
}

std::unique_ptr<frmNewPassword> PasswordMenu::createWindow()
{
    auto window = std::make_unique<frmNewPassword>(prompts_, errors_, values_, store_, main_);
    connect(window.get(), &frmNewPassword::passwordSaved, this, [this] {
        setItems(true);
        restoreMainOnTop();
    });
    connect(window.get(), &frmNewPassword::passwordRemoved, this, [this] {
        setItems(false);
        restoreMainOnTop();
    });
    // A cancel leaves the stored password as it was, so the two items keep their state and only
    // the stacking is undone.
    connect(window.get(), &frmNewPassword::cancelled, this, [this] { restoreMainOnTop(); });
    connect(window.get(), &frmNewPassword::contextHelpRequested, this, &PasswordMenu::contextHelpRequested);
    window->Form_Load();
    return window;
}

void PasswordMenu::mnuAddNewPassword_Click()
{
    std::unique_ptr<frmNewPassword> window;
    // The steps below run one by one, so a failed createWindow leaves window empty for those after
    // it. Going through w() turns that into an AppError instead of a null dereference.
    const auto w = [&]() -> frmNewPassword& {
        if (!window)
            throw AppError(ErrObjectRequired, QStringLiteral("Kestrine"), QStringLiteral("Object required"));
        return *window;
    };
    ignoreErrors({
        [&] { stacking_.ownWindowOpens(); },
        [&] { window = createWindow(); },
        [&] { w().setWindowTitle(QStringLiteral("Add New Password")); },
        [&] { w().openForNewPassword(); },
        [&] { w().exec(); },
    });
}

void PasswordMenu::mnuChangeDeletePass_Click()
{
    trapCommon(errors_, [&] {
        stacking_.ownWindowOpens();
        const std::unique_ptr<frmNewPassword> window = createWindow();
        window->setWindowTitle(QStringLiteral("Change or Delete Password"));
        window->openForChange();
        window->exec();
    });
}

// Exactly one item is enabled after this: with a password set, Change is on and Add is off.
void PasswordMenu::setItems(bool passwordSet)
{
    addItem_->setEnabled(!passwordSet);
    changeItem_->setEnabled(passwordSet);
}

void PasswordMenu::restoreMainOnTop()
{
    stacking_.ownWindowCloses();
}

}  // namespace kestrine
