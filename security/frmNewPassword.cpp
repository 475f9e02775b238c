/*
 * Leads the user through setting, changing or removing the master password, each box unlocking the
 * next. Leaving the Old box checks it against the store and, when it is right, unlocks the New box
 * and the no-password check box; leaving a filled New box unlocks the confirmation. Save then
 * stores a hash or removes the password. The event filter turns focus changes into these steps but
 * defers them, so that a press on Cancel or a closed window is noticed first. The closing signals
 * are emitted after done().
 */
#include "security/frmNewPassword.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include "shell/SharedValues.h"
#include "platform/ContextHelpPress.h"
#include "platform/Errors.h"
#include "platform/ForeColour.h"
#include "platform/Hourglass.h"
#include "platform/Prompts.h"
#include "platform/widgets/StrengthMeter.h"
#include "security/PasswordEntry.h"
#include "security/masterpassword/MasterPasswordStore.h"
#include "ui_frmNewPassword.h"

namespace kestrine {

namespace {

constexpr int kRed = 255;

// A hidden widget normally gives up its room in the layout. Keeping it stops the other controls
// from shifting when the label or the Save button appears.
void keepPlaceWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

}  // namespace

frmNewPassword::frmNewPassword(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
                               MasterPasswordStore store, QWidget* parent)
    : QDialog(parent), prompts_(prompts), errors_(errors), values_(values), store_(store),
      ui_(std::make_unique<Ui::frmNewPassword>())
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setForeColour(ui_->lblNoPass, kRed);
    keepPlaceWhenHidden(ui_->lblNoPass);
    keepPlaceWhenHidden(ui_->cmdSaveSecond);
    for (QLineEdit* box : {ui_->txtOldPassword, ui_->txtNewPassword, ui_->txtConfirmedPassword}) {
        makePasswordEntry(box);
        // Through the filter the window learns of focus leaving a box, and catches Enter before
        // the box handles it.
        box->installEventFilter(this);
    }
    // Cancel is watched for the press itself: clicked() comes only on release, too late for the
    // Old box's leaving step.
    ui_->cmdCancel->installEventFilter(this);
    // How hard the new master password is to guess, as it is typed.
    ui_->newStrength->follow(ui_->txtNewPassword);
    // Checking the box from code runs its click step too, as a click does.
    connect(ui_->chkNoPassWord, &QCheckBox::toggled, this, [this] { chkNoPassWord_Click(); });
    connect(ui_->cmdSaveSecond, &QPushButton::clicked, this, [this] { cmdSaveSecond_Click(); });
    connect(ui_->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The right button explains these; it neither checks the box nor moves the focus.
    auto* rightPress = new ContextHelpPress(this);
    rightPress->watch({ui_->chkNoPassWord, ui_->Label1, ui_->Label2, ui_->Label3});
    connect(rightPress, &ContextHelpPress::requested, this, &frmNewPassword::contextHelpRequested);
}

frmNewPassword::~frmNewPassword() = default;

void frmNewPassword::Form_Load()
{
    trapCommon(errors_, [&] {
        // With no password stored there is nothing to prove, so the New box and the check box open
        // at once. Otherwise they wait for txtOldPassword_LostFocus() to find a match.
        // setChecked() runs chkNoPassWord_Click() only if it changes the state.
        if (!store_.isSet()) {
            ui_->chkNoPassWord->setChecked(true);
            ui_->txtNewPassword->setEnabled(true);
            ui_->chkNoPassWord->setEnabled(true);
        } else {
            ui_->chkNoPassWord->setChecked(false);
        }
    });
}

void frmNewPassword::openForNewPassword()
{
    ui_->txtNewPassword->setEnabled(true);
}

void frmNewPassword::openForChange()
{
    ui_->txtOldPassword->setEnabled(true);
    // The first box of the tab order is still locked; the old password comes first.
    ui_->txtOldPassword->setFocus();
}

void frmNewPassword::chkNoPassWord_Click()
{
    trapCommon(errors_, [&] {
        ui_->lblNoPass->setVisible(ui_->chkNoPassWord->isChecked());
        ui_->cmdSaveSecond->setVisible(true);
    });
}

void frmNewPassword::txtOldPassword_LostFocus()
{
    trapCommon(errors_, [&] {
        // Without this test, giving up with a wrong or empty Old box would first bring the
        // "Incorrect password" prompt.
        if (CancelPressed)
            return;
        bool right = false;
        {
            // The inner block ends the hourglass before any prompt is shown.
            Hourglass hourglass;
            right = store_.matches(SecretBytes::fromText(ui_->txtOldPassword->text()));
        }
        if (right) {
            ui_->txtNewPassword->setEnabled(true);
            ui_->chkNoPassWord->setEnabled(true);
            return;
        }
        // Nothing is unlocked on a mismatch. Focus goes back to the Old box, so leaving it again
        // runs another check; an empty box is checked like any other text.
        prompts_.inform(QStringLiteral("Incorrect password, try again"), values_.productName);
        ui_->txtOldPassword->clear();
        ui_->txtOldPassword->setFocus();
    });
}

void frmNewPassword::txtNewPassword_LostFocus()
{
    trapCommon(errors_, [&] {
        // The check box mirrors whether the New box is empty. The label is set explicitly as well,
        // because setChecked() emits no toggled() when the box already has that state, and
        // chkNoPassWord_Click() would then not update it.
        if (!ui_->txtNewPassword->text().isEmpty()) {
            ui_->txtConfirmedPassword->setEnabled(true);
            ui_->lblNoPass->setVisible(false);
            ui_->chkNoPassWord->setChecked(false);
        } else {
            ui_->chkNoPassWord->setChecked(true);
            ui_->lblNoPass->setVisible(true);
        }
        ui_->cmdSaveSecond->setVisible(true);
    });
}

void frmNewPassword::cmdSaveSecond_Click()
{
    const QString confirmed = ui_->txtConfirmedPassword->text();
    if (!confirmed.isEmpty() && confirmed != ui_->txtNewPassword->text()) {
        prompts_.inform(QStringLiteral("New and Confirmed entries do not match,\r\n"
                                       "Please try again."),
                        values_.productName);
        // Either entry may hold the typing mistake, so both are emptied and typing starts again at
        // the New box. The stored password is untouched at this point.
        ui_->txtNewPassword->clear();
        ui_->txtConfirmedPassword->clear();
        ui_->txtNewPassword->setFocus();
        return;
    }
    if (!confirmed.isEmpty()) {
        bool saved = false;
        {
            Hourglass hourglass;
            saved = store_.save(confirmed);  // into guarded memory, wiped once hashed
        }
        if (!saved)
            return saveFailed(QStringLiteral("saved"));
        prompts_.inform(QStringLiteral("Password Saved"), values_.productName);
        ui_->txtNewPassword->clear();
        ui_->txtConfirmedPassword->clear();
        // done() sets the result and hides the window before the signal goes out, so a directly
        // connected slot finds the dialog already finished. The removal path below keeps the same
        // order.
        done(QDialog::Accepted);
        emit passwordSaved();
        return;
    }
    if (!store_.remove())
        return saveFailed(QStringLiteral("removed"));
    prompts_.inform(QStringLiteral("No Password Protection"), values_.productName);
    ui_->txtOldPassword->clear();
    ui_->txtNewPassword->clear();
    ui_->txtConfirmedPassword->clear();
    done(QDialog::Accepted);
    emit passwordRemoved();
}

void frmNewPassword::saveFailed(const QString& what)
{
    // Nothing has changed: the boxes keep what was typed, so Save can be tried again.
    MessageRequest failed;
    failed.text = QStringLiteral("The master password could not be %1: the settings could not be "
                                 "written.\r\nNothing has changed.")
                      .arg(what);
    failed.title = values_.productName;
    failed.icon = Icon::Exclamation;
    prompts_.message(failed);
}

void frmNewPassword::cmdCancel_MouseDown()
{
    CancelPressed = true;
}

void frmNewPassword::cmdCancel_Click()
{
    trapCommon(errors_, [&] {
        done(QDialog::Rejected);
        CancelPressed = false;
        emit cancelled();
    });
}

void frmNewPassword::reject()
{
    // cmdCancel_Click() ends in done() and not in reject(), so this override does not call itself.
    cmdCancel_Click();
}

void frmNewPassword::done(int result)
{
    // However the window ends, no password stays behind in its boxes.
    ui_->txtOldPassword->clear();
    ui_->txtNewPassword->clear();
    ui_->txtConfirmedPassword->clear();
    QDialog::done(result);
}

void frmNewPassword::afterLeaving(void (frmNewPassword::*step)())
{
    // A zero timer fires from the event loop, after the current event has been handled. Passing
    // this as the context drops the call if the window is destroyed first.
    QTimer::singleShot(0, this, [this, step] {
        // A window closed by the same press (Cancel, or Escape) checks nothing any more.
        if (isVisible())
            (this->*step)();
    });
}

bool frmNewPassword::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched == ui_->cmdCancel)
            cmdCancel_MouseDown();
        break;
    case QEvent::FocusOut: {
        // Another window taking the focus (a message box, another program) is not leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        // Example: a click on Cancel takes the focus from the Old box. FocusOut arrives first and
        // only queues the step; the mouse press then sets CancelPressed; when the timer fires, the
        // step sees the flag and returns without checking.
        if (watched == ui_->txtOldPassword)
            afterLeaving(&frmNewPassword::txtOldPassword_LostFocus);
        else if (watched == ui_->txtNewPassword)
            afterLeaving(&frmNewPassword::txtNewPassword_LostFocus);
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter moves on like Tab, which also triggers the leaving step of the box. Returning true
        // keeps Enter from reaching the dialog, where it could press a default button. The Tab
        // sent here passes through this filter too, but does not match the condition, so it does
        // not loop.
        if (qobject_cast<QLineEdit*>(watched) && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(watched, &tab);
            return true;
        }
        break;
    }
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace kestrine
