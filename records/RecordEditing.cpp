#include "records/RecordEditing.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include "app/AppState.h"
#include "app/MainWindowParts.h"
#include "passgen/PasswordGenerator.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/WindowStacking.h"
#include "platform/db/DataControl.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Recordset.h"
#include "platform/widgets/KeyedToolbar.h"
#include "platform/widgets/StatusPanels.h"
#include "records/RecordNavigation.h"
#include "users/UserList.h"

namespace kestrine {

RecordEditing::RecordEditing(MainWindowParts& parts) : p_(parts) {}

void RecordEditing::LockAll()
{
    trapCommon(p_.state->errors, [&] {
        Ui::frmMainLogin& ui = *p_.ui;
        p_.navigation->releaseAfterEditing();
        for (QLineEdit* box : {ui.txtUserName, ui.txtWebName, ui.txtLoginName, ui.txtPassword, ui.txtTypeSite})
            box->setReadOnly(true);
        ui.Data1->show();
        ui.Frame2->show();
        ui.Frame1->show();
        ui.mnufile->setEnabled(true);
        ui.mnufile->menuAction()->setEnabled(true);
        ui.cmbUsers->hide();
        ui.txtUserName->show();
        ui.Text2->show();
        ui.Text1->hide();
        ui.Text1->clear();
        ui.txtLogEncrypted->show();
        ui.txtLogEnter->hide();
        ui.txtLogEnter->clear();
        ui.cmbUsers->setEditText(QString());
        p_.status->setPanelText(1, kBrowseText);
        ui.cmdRequestPass->hide();
    });
}

void RecordEditing::UnlockAll()
{
    trapCommon(p_.state->errors, [&] {
        Ui::frmMainLogin& ui = *p_.ui;
        // A move now would store the typed values in another record.
        p_.navigation->holdWhileEditing();
        for (QLineEdit* box : {ui.txtUserName, ui.txtWebName, ui.txtLoginName, ui.txtPassword,
                               ui.txtWebSiteAdd})
            box->setReadOnly(false);
        ui.txtComments->setReadOnly(false);
        ui.txtTypeSite->setReadOnly(false);
        ui.Data1->hide();
        ui.Frame2->hide();
        ui.Frame1->hide();
        ui.mnufile->setEnabled(false);
        ui.mnufile->menuAction()->setEnabled(false);
        ui.cmbUsers->show();
        ui.txtUserName->hide();
        ui.Text1->show();
        ui.Text2->hide();
        ui.txtLogEncrypted->hide();
        ui.txtLogEnter->show();
        ui.cmdRequestPass->show();
    });
}

void RecordEditing::mnuEditRecords_Click()
{
    trapCommon(p_.state->errors, [&] {
        Ui::frmMainLogin& ui = *p_.ui;
        TempName = ui.txtUserName->text();
        TempPass = ui.Text2->text();
        TempUser = ui.txtLogEncrypted->text();
        p_.status->setPanelText(1, QStringLiteral("Editing Record"));
        ui.txtLogEnter->setText(TempUser);
        ui.Text1->setText(TempPass);
        ui.cmbUsers->setEditText(TempName);
        UnlockAll();
    });
}

void RecordEditing::mnuAddNew_Click()
{
    trapCommon(p_.state->errors, [&] {
        Ui::frmMainLogin& ui = *p_.ui;
        ui.cmbUsers->setEditText(QString());
        if (!p_.state->UserNames[0].isEmpty()) {
            p_.status->setPanelText(1, QStringLiteral("Adding New Record"));
            UnlockAll();
            DBAddNew();
            if (p_.state->AutoGenerate)
                p_.generator->AutoFillPassword();
        } else {
            p_.state->prompts.inform(QStringLiteral("You need to enter User information"),
                                     QStringLiteral("Information required"));
            SetTopmost(p_.window, HWND_NOTOPMOST);
            p_.users->showWindow();
        }
    });
}

void RecordEditing::DBAddNew()
{
    try {
        p_.navigation->recordset().AddNew();
        p_.ui->mnuSave->setEnabled(true);
    } catch (...) {
        const AppError error = currentError(QStringLiteral("Kestrine"));
        MessageRequest box;
        box.text = error.description + QStringLiteral("Dbaddnew");
        box.title = p_.state->appTitle;
        p_.state->prompts.message(box);
    }
}

bool RecordEditing::checkEncipherable(const QString& field, quint8 key, const QString& text)
{
    const auto reason = FieldCipher(p_.state->cipherKeys).whyNotEncipherable(key, text);
    if (!reason)
        return true;
    MessageRequest box;
    box.text = QStringLiteral("The %1 cannot be saved: %2").arg(field, *reason)
               + QStringLiteral("\r\nPlease change it and save again.");
    box.title = p_.state->productName;
    box.icon = Icon::Exclamation;
    p_.state->prompts.message(box);
    return false;
}

void RecordEditing::mnuSave_Click()
{
    trapCommon(p_.state->errors, [&] {
        Ui::frmMainLogin& ui = *p_.ui;
        if (ui.cmbUsers->currentText().isEmpty()) {
            p_.state->prompts.inform(QStringLiteral("You must enter new data or edit first"));
            return;
        }
        p_.status->setPanelText(1, kBrowseText);
        // Both values are checked before either is written, so a refused save changes nothing.
        const CipherKeys& keys = p_.state->cipherKeys;
        if (!checkEncipherable(QStringLiteral("password"), keys.PasswordKey, ui.Text1->text())
            || !checkEncipherable(QStringLiteral("login name"), keys.LoginNameKey, ui.txtLogEnter->text()))
            return;
        const FieldCipher cipher(keys);
        ui.txtPassword->setText(cipher.EncryptField(keys.PasswordKey, ui.Text1->text()));
        ui.txtLoginName->setText(cipher.EncryptField(keys.LoginNameKey, ui.txtLogEnter->text()));
        if (!DBSave())
            return;
        LockAll();
    });
}

bool RecordEditing::DBSave()
{
    Ui::frmMainLogin& ui = *p_.ui;
    ui.txtUserName->setText(ui.cmbUsers->currentText());
    try {
        ui.Data1->UpdateRecord();
    } catch (const AppError& error) {
        if (error.number != dberr::NothingToWrite) {
            // Stay in the edit state with everything typed intact, so nothing is lost.
            MessageRequest box;
            box.text = QStringLiteral("The record could not be saved.\r\n") + error.description;
            box.title = p_.state->productName;
            box.icon = Icon::Exclamation;
            p_.state->prompts.message(box);
            return false;
        }
    }
    leaveSilently([&] { p_.navigation->recordset().MoveLast(); });
    return true;
}

void RecordEditing::CancelEdit()
{
    trapCommon(p_.state->errors, [&] {
        Recordset& rs = p_.navigation->recordset();
        // A save that failed leaves its edit pending; the reload would show the typed values as
        // if they were stored.
        if (rs.EditMode() == Recordset::Mode::InProgress)
            rs.CancelUpdate();
        p_.ui->Data1->UpdateControls();
        if (rs.EditMode() == Recordset::Mode::Add)
            rs.CancelUpdate();
    });
}

void RecordEditing::mnuCancel_Click()
{
    ignoreErrors({[&] { CancelEdit(); }, [&] { LockAll(); }});
}

void RecordEditing::mnuDelete_Click()
{
    trapCommon(p_.state->errors, [&] {
        // The record being edited is gone, and with it the edit: a Save would store the typed
        // values in the record that took its place.
        if (DBDelete() && p_.navigation->held()) {
            CancelEdit();
            LockAll();
        }
    });
}

bool RecordEditing::DBDelete()
{
    bool deleted = false;
    try {
        Recordset& rs = p_.navigation->recordset();
        if (rs.RecordCount() <= 2) {
            MessageRequest box;
            box.text = QStringLiteral("Unable to delete when there\r\nare 2 records or less.\r\n"
                                      "You must add additional records\r\nbefore deleting these.");
            box.title = QStringLiteral("Delete Note");
            box.icon = Icon::Exclamation;
            p_.state->prompts.message(box);
            return false;
        }
        MessageRequest ask;
        ask.text = QStringLiteral("Are you sure you want to delete\r\nthis record?");
        ask.title = p_.state->appTitle;
        ask.buttons = Buttons::YesNo;
        ask.icon = Icon::Question;
        ask.defaultButton = Answer::No;
        if (p_.state->prompts.message(ask) != Answer::Yes)
            return false;
        rs.Delete();
        deleted = true;
        rs.MoveNext();
        if (rs.EOF_())
            rs.MoveLast();
    } catch (...) {
        MessageRequest box;
        box.text = currentError(QStringLiteral("Kestrine")).description;
        box.title = p_.state->appTitle;
        p_.state->prompts.message(box);
    }
    return deleted;
}

}  // namespace kestrine
