#include "records/RecordEditing.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include "shell/SharedValues.h"
#include "records/PasswordFiller.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Recordset.h"
#include "platform/widgets/StatusPanels.h"
#include "platform/widgets/StrengthMeter.h"
#include "records/BrowseText.h"
#include "records/RecordNavigation.h"
#include "records/UserListWindow.h"
#include "records/cipher/FieldCipher.h"
#include "records/model/CurrentRecord.h"

namespace kestrine {

RecordEditing::RecordEditing(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
                             const CipherKeys& keys, CurrentRecord& record, const Widgets& widgets,
                             RecordNavigation& navigation, PasswordFiller& generator, UserListWindow& users)
    : prompts_(prompts), errors_(errors), values_(values), keys_(keys), record_(record), w_(widgets),
      navigation_(navigation), generator_(generator), users_(users)
{
    followStrength();
}

// The meter follows the record, not the boxes: the record holds a password longer than its box
// whole, and the names that make it easy to guess are the ones about to be saved with it. It
// estimates nothing while browsing.
void RecordEditing::followStrength()
{
    StrengthMeter* meter = w_.strength;
    if (!meter)
        return;
    // The record and the meter outlive these connections; this object may not.
    CurrentRecord* record = &record_;
    const auto update = [record, meter] {
        if (!record->entering()) {
            meter->clear();
            return;
        }
        using F = CurrentRecord::Field;
        meter->setKnownWords(
            {record->value(F::UserName), record->value(F::WebSiteName), record->value(F::LoginName)});
        meter->setPassword(record->value(F::Password));
    };
    QObject::connect(record, &CurrentRecord::valueChanged, meter, [update](int field) {
        using F = CurrentRecord::Field;
        if (field == F::UserName || field == F::WebSiteName || field == F::LoginName || field == F::Password)
            update();
    });
    QObject::connect(record, &CurrentRecord::recordChanged, meter, update);
    QObject::connect(record, &CurrentRecord::modeChanged, meter, update);
}

void RecordEditing::LockAll()
{
    trapCommon(errors_, [&] {
        const Widgets& ui = w_;
        // The entry boxes empty as the entry ends.
        record_.endEntry();
        navigation_.releaseAfterEditing();
        for (QLineEdit* box : {ui.txtUserName, ui.txtWebName, ui.txtLoginName, ui.txtPassword, ui.txtTypeSite})
            box->setReadOnly(true);
        ui.navigator->show();
        ui.Frame2->show();
        ui.Frame1->show();
        ui.mnufile->setEnabled(true);
        ui.mnufile->menuAction()->setEnabled(true);
        ui.cmbUsers->hide();
        ui.txtUserName->show();
        ui.Text2->show();
        ui.Text1->hide();
        ui.txtLogEncrypted->show();
        ui.txtLogEnter->hide();
        w_.status->setPanelText(1, kBrowseText);
        ui.cmdRequestPass->hide();
        if (ui.strength)
            ui.strength->hide();
    });
}

void RecordEditing::UnlockAll()
{
    trapCommon(errors_, [&] {
        const Widgets& ui = w_;
        // A move now would store the typed values in another record.
        navigation_.holdWhileEditing();
        for (QLineEdit* box :
             {ui.txtUserName, ui.txtWebName, ui.txtLoginName, ui.txtPassword, ui.txtWebSiteAdd})
            box->setReadOnly(false);
        ui.txtComments->setReadOnly(false);
        ui.txtTypeSite->setReadOnly(false);
        ui.navigator->hide();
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
        if (ui.strength)
            ui.strength->show();
    });
}

void RecordEditing::mnuEditRecords_Click()
{
    trapCommon(errors_, [&] {
        w_.status->setPanelText(1, QStringLiteral("Editing Record"));
        // The entry boxes show the record's user name, login name and password from here on.
        record_.beginEntry(CurrentRecord::Mode::Editing);
        UnlockAll();
    });
}

void RecordEditing::mnuAddNew_Click()
{
    trapCommon(errors_, [&] {
        if (record_.entering())
            record_.setValue(CurrentRecord::UserName, QString());
        if (!values_.UserNames[0].isEmpty()) {
            w_.status->setPanelText(1, QStringLiteral("Adding New Record"));
            UnlockAll();
            DBAddNew();
            record_.beginEntry(CurrentRecord::Mode::Adding);
            if (generator_.autoGenerate())
                generator_.AutoFillPassword();
        } else {
            prompts_.inform(QStringLiteral("You need to enter User information"),
                            QStringLiteral("Information required"));
            users_.showWindow();
        }
    });
}

void RecordEditing::DBAddNew()
{
    try {
        navigation_.recordset().AddNew();
        w_.mnuSave->setEnabled(true);
    } catch (...) {
        const AppError error = currentError(QStringLiteral("Kestrine"));
        MessageRequest box;
        box.text = error.description + QStringLiteral("Dbaddnew");
        box.title = values_.appTitle;
        prompts_.message(box);
    }
}

bool RecordEditing::checkEncipherable(const QString& field, quint8 key, const QString& text)
{
    const auto reason = FieldCipher(keys_).whyNotEncipherable(key, text);
    if (!reason)
        return true;
    MessageRequest box;
    box.text = QStringLiteral("The %1 cannot be saved: %2").arg(field, *reason)
               + QStringLiteral("\r\nPlease change it and save again.");
    box.title = values_.productName;
    box.icon = Icon::Exclamation;
    prompts_.message(box);
    return false;
}

void RecordEditing::mnuSave_Click()
{
    trapCommon(errors_, [&] {
        if (!record_.entering() || record_.value(CurrentRecord::UserName).isEmpty()) {
            prompts_.inform(kEnterOrEditFirst);
            return;
        }
        w_.status->setPanelText(1, kBrowseText);
        // Both values are checked before either is written, so a refused save changes nothing.
        const CipherKeys& keys = keys_;
        if (!checkEncipherable(QStringLiteral("password"), keys.PasswordKey,
                               record_.value(CurrentRecord::Password))
            || !checkEncipherable(QStringLiteral("login name"), keys.LoginNameKey,
                                  record_.value(CurrentRecord::LoginName)))
            return;
        if (!DBSave())
            return;
        LockAll();
    });
}

bool RecordEditing::DBSave()
{
    try {
        // Enciphers the login name and password as it writes them.
        record_.save();
    } catch (const AppError& error) {
        if (error.number != dberr::NothingToWrite) {
            // Stay in the edit state with everything typed intact, so nothing is lost.
            MessageRequest box;
            box.text = QStringLiteral("The record could not be saved.\r\n") + error.description;
            box.title = values_.productName;
            box.icon = Icon::Exclamation;
            prompts_.message(box);
            return false;
        }
    }
    leaveSilently([&] { navigation_.recordset().MoveLast(); });
    return true;
}

void RecordEditing::CancelEdit()
{
    trapCommon(errors_, [&] {
        Recordset& rs = navigation_.recordset();
        // A save that failed leaves its edit pending; the reload would show the typed values as
        // if they were stored.
        if (rs.EditMode() == Recordset::Mode::InProgress)
            rs.CancelUpdate();
        record_.reload();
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
    trapCommon(errors_, [&] {
        // The record being edited is gone, and with it the edit: a Save would store the typed
        // values in the record that took its place.
        if (DBDelete() && navigation_.held()) {
            CancelEdit();
            LockAll();
        }
    });
}

bool RecordEditing::DBDelete()
{
    bool deleted = false;
    try {
        Recordset& rs = navigation_.recordset();
        if (rs.RecordCount() <= 2) {
            MessageRequest box;
            box.text = QStringLiteral("Unable to delete when there\r\nare 2 records or less.\r\n"
                                      "You must add additional records\r\nbefore deleting these.");
            box.title = QStringLiteral("Delete Note");
            box.icon = Icon::Exclamation;
            prompts_.message(box);
            return false;
        }
        if (prompts_.askYesNo(QStringLiteral("Are you sure you want to delete\r\nthis record?"),
                              values_.appTitle, Icon::Question, Answer::No)
            != Answer::Yes)
            return false;
        rs.Delete();
        deleted = true;
        rs.MoveNext();
        if (rs.EOF_())
            rs.MoveLast();
    } catch (...) {
        MessageRequest box;
        box.text = currentError(QStringLiteral("Kestrine")).description;
        box.title = values_.appTitle;
        prompts_.message(box);
    }
    return deleted;
}

}  // namespace kestrine
