/*
 * Puts the main window together and passes its events on. The constructor builds the form, then
 * the toolbar, status bar and clipboard, then the subsystems that share them and the one current
 * record; menu items, toolbar buttons and signals are then wired to their handlers. Form_Load
 * prepares the window from the settings, and openAndBind later ties a database to the data
 * control. On a normal close a backup may be offered, the clipboard emptied and the settings saved
 * before the data and the other windows close. An application-wide filter sees keys before the
 * controls do.
 */
#include "app/frmMainLogin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "about/AboutMenu.h"
#include "shell/AppState.h"
#include "app/ContextHelp.h"
#include "app/MainWindowPlacement.h"
#include "app/icons/ImageList.h"
#include "browser/BrowserMenu.h"
#include "maintenance/BackupReminders.h"
#include "maintenance/BackupSchedule.h"
#include "maintenance/DatabaseMaintenance.h"
#include "help/BookViewer.h"
#include "health/HealthMenu.h"
#include "history/HistoryMenu.h"
#include "ui_frmMainLogin.h"
#include "passgen/PasswordGenerator.h"
#include "platform/Clipboard.h"
#include "platform/ContextHelpPress.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/SvgIcon.h"
#include "platform/TextConvert.h"
#include "platform/db/DataControl.h"
#include "platform/db/DbErrors.h"
#include "platform/widgets/KeyedToolbar.h"
#include "platform/widgets/StatusPanels.h"
#include "platform/widgets/WholeRowsClip.h"
#include "records/CipherBoxes.h"
#include "records/RecordBinding.h"
#include "records/RecordBoxes.h"
#include "records/RecordEditing.h"
#include "records/RecordNavigation.h"
#include "records/ToolbarCommands.h"
#include "records/model/CurrentRecord.h"
#include "search/SearchPanel.h"
#include "sync/CopyMerging.h"
#include "transfer/RecordTransfer.h"
#include "security/FileEncryptionMenu.h"
#include "security/PasswordMenu.h"
#include "security/ScreenLockSignals.h"
#include "security/SealedFileLock.h"
#include "security/SessionLock.h"
#include "app/Startup.h"
#include "users/UserList.h"

namespace kestrine {

// Every subsystem of the window, built lowest first; the record shown comes before all of them.
struct frmMainLogin::Subsystems {
    // Each subsystem gets references to the shared state and pointers to just the widgets it works
    // with, so the form must be set up and the toolbar, status bar and clipboard must exist before
    // this runs. Members are built in the order they are declared below, whatever the order of
    // this list.
    Subsystems(frmMainLogin& window, Ui::frmMainLogin& ui, AppState& state, SubsystemValues& values,
               MainWindowStacking& stacking, KeyedToolbar& toolbar, StatusPanels& status, Clipboard& clipboard)
        : record(values.cipherKeys), generator(state.errors, state.settings, clipboard, record,
                                               {.cmdRequestPass = ui.cmdRequestPass,
                                                .mnuAllLetters = ui.mnuAllLetters,
                                                .mnuAllNumbers = ui.mnuAllNumbers,
                                                .mnuBothLettNum = ui.mnuBothLettNum,
                                                .mnuCharFour = ui.mnuCharFour,
                                                .mnuCharSix = ui.mnuCharSix,
                                                .mnuCharTen = ui.mnuCharTen,
                                                .mnuCharTwelve = ui.mnuCharTwelve,
                                                .mnuAutoGenerateOnNew = ui.mnuAutoGenerateOnNew,
                                                .status = &status}),
          users(
              state.settings, state, stacking, record,
              {.cmbUsers = ui.cmbUsers, .mnuAddUser = ui.mnuAddUser, .mnuSave = ui.mnuSave, .toolbar = &toolbar}),
          search(state.prompts, state.errors, state, record,
                 {.optBrowse = ui.optBrowse,
                  .optSiteName = ui.optSiteName,
                  .optUserName = ui.optUserName,
                  .txtFindUserName = ui.txtFindUserName,
                  .cmdBOF = ui.cmdBOF,
                  .cmdEOF = ui.cmdEOF,
                  .cmdFindNext = ui.cmdFindNext,
                  .cmdFindPre = ui.cmdFindPre,
                  .Frame1 = ui.Frame1,
                  .Frame2 = ui.Frame2,
                  .lbldata1 = ui.lbldata1,
                  .status = &status}),
          navigation(state.prompts, state.errors, record,
                     {.navigator = ui.Data1,
                      .toolbar = &toolbar,
                      .mnuBOF = ui.mnuBOF,
                      .mnuPreviousRecord = ui.mnuPreviousRecord,
                      .mnuNextRecord = ui.mnuNextRecord,
                      .mnuEOF = ui.mnuEOF,
                      .status = &status},
                     window),
          boxes(state.errors, record, *ui.Data1,
                {.txtUserName = ui.txtUserName,
                 .txtWebName = ui.txtWebName,
                 .txtLoginName = ui.txtLoginName,
                 .txtPassword = ui.txtPassword,
                 .txtWebSiteAdd = ui.txtWebSiteAdd,
                 .txtTypeSite = ui.txtTypeSite,
                 .txtComments = ui.txtComments,
                 .txtLogEncrypted = ui.txtLogEncrypted,
                 .Text2 = ui.Text2,
                 .cmbUsers = ui.cmbUsers,
                 .txtLogEnter = ui.txtLogEnter,
                 .Text1 = ui.Text1}),
          cipherBoxes(state.prompts, state.errors, clipboard, record,
                      {.txtLogEncrypted = ui.txtLogEncrypted,
                       .Text2 = ui.Text2,
                       .txtLogEnter = ui.txtLogEnter,
                       .Text1 = ui.Text1,
                       .txtWebName = ui.txtWebName,
                       .txtTypeSite = ui.txtTypeSite,
                       .txtWebSiteAdd = ui.txtWebSiteAdd,
                       .txtComments = ui.txtComments,
                       .cmdCopyName = ui.cmdCopyName,
                       .cmdCopyPass = ui.cmdCopyPass,
                       .cmdCopyWebAdd = ui.cmdCopyWebAdd}),
          editing(state.prompts, state.errors, state, values.cipherKeys, record,
                  {.window = &window,
                   .txtUserName = ui.txtUserName,
                   .txtWebName = ui.txtWebName,
                   .txtLoginName = ui.txtLoginName,
                   .txtPassword = ui.txtPassword,
                   .txtWebSiteAdd = ui.txtWebSiteAdd,
                   .txtTypeSite = ui.txtTypeSite,
                   .txtComments = ui.txtComments,
                   .cmbUsers = ui.cmbUsers,
                   .Text2 = ui.Text2,
                   .Text1 = ui.Text1,
                   .txtLogEncrypted = ui.txtLogEncrypted,
                   .txtLogEnter = ui.txtLogEnter,
                   .cmdRequestPass = ui.cmdRequestPass,
                   .navigator = ui.Data1,
                   .Frame1 = ui.Frame1,
                   .Frame2 = ui.Frame2,
                   .mnufile = ui.mnufile,
                   .mnuSave = ui.mnuSave,
                   .status = &status,
                   .strength = ui.pwdStrength},
                  navigation, generator, users),
          toolbar(state.prompts, state.errors, state.settings, record,
                  {.window = &window, .toolbar = &toolbar}, window, navigation, editing, users),
          passwords(state.prompts, state.errors, state,
                    MasterPasswordStore(state.settings, values.masterPassword, values.cipherKeys), stacking,
                    &window, ui.mnuAddNewPassword, ui.mnuChangeDeletePass),
          encryption(state.prompts, state.errors, state,
                     MasterPasswordStore(state.settings, values.masterPassword, values.cipherKeys), *ui.Data1,
                     &window, ui.mnuEncryptDatabase, ui.mnuDecryptDatabase,
                     [this] { passwords.mnuAddNewPassword_Click(); }),
          schedule(state.prompts, state.errors, state.settings, state, values.backupSchedule, stacking,
                   &window, {ui.mnuBackupReminder, ui.mnuChangeBackUpSet, ui.mnuLastBackup}),
          about(state.prompts, state.errors, state, stacking, &window, ui.mnuAbout),
          transfer(state.prompts, state.errors, state, values.cipherKeys, stacking,
                   {.window = &window,
                    .Data1 = ui.Data1,
                    .mnuImportRecords = ui.mnuImportRecords,
                    .mnuExportRecords = ui.mnuExportRecords},
                   navigation),
          history(state.prompts, state.errors, state, values.cipherKeys, stacking,
                  {.window = &window, .Data1 = ui.Data1, .mnuDatabase = ui.mnuDatabase, .status = &status},
                  record, navigation),
          merging(
              state.prompts, state.errors, state,
              {.window = &window,
               .Data1 = ui.Data1,
               .status = &status,
               .mnuMergeCopy = ui.mnuMergeCopy,
               .mnuShowChanges = ui.mnuShowChanges},
              [this] { return navigation.held(); },
              [this, data = ui.Data1] {
                  data->Refresh();
                  navigation.moveFirst(RecordNavigation::Switches::MenuAndToolbar);
                  navigation.showRecordCount();
              }),
          maintenance(state.prompts, state.errors, state.settings, state, values.backupSchedule, *ui.Data1,
                      &window),
          browser(state.prompts, state.settings, state, stacking, &window, ui.mnuPLHomeSite, ui.mnuLogInWeb,
                  ui.mnuFaqSite),
          contextHelp(stacking), help(state.prompts, stacking, &window), sealedLock(*ui.Data1),
          lock(state.prompts, state.errors, state.settings, state,
               MasterPasswordStore(state.settings, values.masterPassword, values.cipherKeys),
               values.cipherKeys, clipboard, record, editing, window,
               {.window = &window, .mnuSecurity = ui.mnuSecurity, .data = ui.Data1}),
          health(state.prompts, state.errors, state.settings, state, values.cipherKeys, stacking,
                 {.window = &window, .mnuDatabase = ui.mnuDatabase, .Data1 = ui.Data1}, window)
    {
        // Set in the body, when both objects exist. The lock is handed a pointer to the hook,
        // which the declaration order keeps alive longer than the lock itself.
        lock.setHook(&sealedLock);
    }
    // Declared first, so it is built before the subsystems that take it by reference and destroyed
    // after them. Moving a member can hand a constructor an object that is not built yet.
    CurrentRecord record;
    PasswordGenerator generator;
    UserList users;
    SearchPanel search;
    RecordNavigation navigation;
    RecordBoxes boxes;
    CipherBoxes cipherBoxes;
    // Takes the navigation, the generator and the user list by reference, so it must stay below
    // all three; the toolbar commands in turn need it above them.
    RecordEditing editing;
    ToolbarCommands toolbar;
    PasswordMenu passwords;
    FileEncryptionMenu encryption;
    BackupReminders schedule;
    AboutMenu about;
    RecordTransfer transfer;
    HistoryMenu history;
    CopyMerging merging;
    DatabaseMaintenance maintenance;
    BrowserMenu browser;
    ContextHelp contextHelp;
    BookViewer help;
    SealedFileLock sealedLock;  // before the lock, which uses it
    SessionLock lock;
    // Built without arguments; its signal is joined to the lock in connectSubsystems().
    ScreenLockSignals screenLock;
    HealthMenu health;
};

frmMainLogin::frmMainLogin(AppState& state, SubsystemValues& values, QWidget* parent)
    : QMainWindow(parent), state_(state), values_(values), ui_(std::make_unique<Ui::frmMainLogin>())
{
    Ui::frmMainLogin& ui = *ui_;
    ui.setupUi(this);
    // The form's pictures, drawn once and shared (not named in the form, which would read them
    // through Qt's icon plug-in).
    setWindowIcon(kestrine::windowIcon());
    ui.cmdBOF->setIcon(svgIcon(QStringLiteral(":/icons/cmdBOF.svg")));
    ui.cmdFindPre->setIcon(svgIcon(QStringLiteral(":/icons/FindPre.svg")));
    ui.cmdFindNext->setIcon(svgIcon(QStringLiteral(":/icons/FindNext.svg")));
    ui.cmdEOF->setIcon(svgIcon(QStringLiteral(":/icons/cmdEOF.svg")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    toolbar_ = new KeyedToolbar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    QList<KeyedToolbar::Button> buttons;
    // The keys given here are what button(key) finds later and what buttonClicked hands to the
    // toolbar commands.
    for (const auto& [key, tip] : toolbarButtons())
        buttons.append({key, tip, {}});
    toolbar_->setButtons(buttons);
    addToolBar(Qt::TopToolBarArea, toolbar_);

    // The compact view shows the rows that fit whole, and nothing of the next.
    new WholeRowsClip(ui.recordScroll);

    status_ = new StatusPanels(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(status_);

    clipboard_ = new Clipboard(this);
    // Taken once, while the window is built, so the settings must have been read into the state
    // before that.
    clipboard_->setClearAfterSeconds(state_.ClearClipboardSeconds);
    // The status bar is the receiver, so the connection ends with it and the copied pointer is not
    // used after that. The notice stands on panel 1 until the countdown ends.
    connect(clipboard_, &Clipboard::countdown, status_, [status = status_](int left) {
        status->showNotice(1, clipboardCountdownText(left), clipboardCountdownSentence(left));
    });
    connect(clipboard_, &Clipboard::countdownEnded, status_, [status = status_] { status->endNotice(1); });

    subsystems_ = std::make_unique<Subsystems>(*this, ui, state_, values_, stacking_, *toolbar_, *status_,
                                               *clipboard_);

    ui.Data1->setConnect(QStringLiteral("Access"));

    // The stored boxes are never shown; the entry boxes only while editing.
    for (QWidget* hidden : {static_cast<QWidget*>(ui.txtLoginName), static_cast<QWidget*>(ui.txtPassword),
                            static_cast<QWidget*>(ui.txtLogEnter), static_cast<QWidget*>(ui.Text1),
                            static_cast<QWidget*>(ui.cmbUsers), static_cast<QWidget*>(ui.cmdRequestPass),
                            static_cast<QWidget*>(ui.pwdStrength)})
        hidden->hide();

    connectSubsystems();
    // A message box's Help opens the help window at its topic.
    state_.prompts.setHelpViewer(&subsystems_->help);
    // The items of a disabled menu take no shortcut either.
    for (QAction* action : findChildren<QAction*>())
        action->installEventFilter(this);
    // Key preview: this window sees key presses before its controls.
    qApp->installEventFilter(this);
}

frmMainLogin::~frmMainLogin()
{
    // Another viewer may have been set since; only this window's own, about to be destroyed, is
    // taken back.
    if (state_.prompts.helpViewer() == &subsystems_->help)
        state_.prompts.setHelpViewer(nullptr);
    // Taken off before the members go, so no event of the application is filtered by a
    // half-destroyed window.
    qApp->removeEventFilter(this);
}

// The reference points into the subsystems and is valid only as long as the window lives; the same
// holds for the other accessors that return a subsystem.
CurrentRecord& frmMainLogin::currentRecord()
{
    return subsystems_->record;
}

PasswordGenerator& frmMainLogin::generator()
{
    return subsystems_->generator;
}

const ToolbarCommands& frmMainLogin::toolbarCommands() const
{
    return subsystems_->toolbar;
}

// The menu items, the toolbar and the record navigator, each to the subsystem that handles it.
// The subsystems connect the widgets handed to them themselves.
void frmMainLogin::connectSubsystems()
{
    Ui::frmMainLogin& ui = *ui_;
    RecordNavigation& nav = subsystems_->navigation;
    RecordEditing& edit = subsystems_->editing;
    // Connects triggered, which a click or shortcut emits and setChecked() does not, so restoring
    // check marks at load runs none of these handlers. The handlers may capture references into
    // the subsystems, which live until the window is destroyed.
    const auto on = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, handler);
    };
    on(ui.mnuKeepMeOnTop, [this] { mnuKeepMeOnTop_Click(); });
    on(ui.mnuExit, [this] { mnuexit_Click(); });
    on(ui.mnuAddNew, [&edit] { edit.mnuAddNew_Click(); });
    on(ui.mnuEditRecords, [&edit] { edit.mnuEditRecords_Click(); });
    on(ui.mnuCancel, [&edit] { edit.mnuCancel_Click(); });
    on(ui.mnuDelete, [&edit] { edit.mnuDelete_Click(); });
    on(ui.mnuSave, [&edit] { edit.mnuSave_Click(); });
    on(ui.mnuBOF, [&nav] { nav.mnuBOF_Click(); });
    on(ui.mnuPreviousRecord, [&nav] { nav.mnuPreviousRecord_Click(); });
    on(ui.mnuNextRecord, [&nav] { nav.mnuNextRecord_Click(); });
    on(ui.mnuEOF, [&nav] { nav.mnuEOF_Click(); });
    DatabaseMaintenance& maint = subsystems_->maintenance;
    on(ui.mnuBackup, [&maint] { maint.mnuBackup_Click(); });
    on(ui.mnuChangeDefaultData, [&maint] { maint.mnuChangeDefaultData_Click(); });
    on(ui.mnuDisplayDefaultData, [&maint] { maint.mnuDisplayDefaultData_Click(); });
    on(ui.mnuContents, [this] { mnuContents_Click(); });
    on(ui.mnuIndex, [this] { mnuIndex_Click(); });
    connect(toolbar_, &KeyedToolbar::buttonClicked, this,
            [this](const QString& key) { subsystems_->toolbar.Toolbar1_ButtonClick(key); });
    // Right-click explanations: the main window's own controls here, those of the windows it
    // opens through their owners. The record navigator asks from its own press handler.
    auto* rightPress = new ContextHelpPress(this);
    rightPress->watch({ui.Label1, ui.Label2, ui.Label3, ui.Label4, ui.Label5, ui.Label6, ui.Label7,
                       ui.cmdCopyName, ui.cmdCopyPass, ui.cmdCopyWebAdd, ui.cmdRequestPass, ui.Frame1,
                       ui.Frame2, ui.optBrowse, ui.optSiteName, ui.optUserName});
    const auto explain = [this](QWidget* control) { showContextHelp(control); };
    connect(rightPress, &ContextHelpPress::requested, this, explain);
    connect(&subsystems_->schedule, &BackupReminders::contextHelpRequested, this, explain);
    connect(&subsystems_->passwords, &PasswordMenu::contextHelpRequested, this, explain);
    // The maintenance window's Help menu asks the same help viewer.
    connect(&maint, &DatabaseMaintenance::helpRequested, this,
            [this](const QString& file, int command, int context) {
                subsystems_->help.ShowHelp(file, command, context);
            });
    // A search option switches the record navigator and the navigation commands off, Browse on.
    connect(&subsystems_->search, &SearchPanel::navigationEnabled, this, [&nav, data = ui.Data1](bool on) {
        // Both change together; otherwise one of the two would still move through the records
        // while a search option is chosen.
        data->setEnabled(on);
        nav.enableAll(on);
    });
    connect(ui.Data1, &DataControl::mouseDown, this,
            [&nav](Qt::MouseButton button) { nav.Data1_MouseDown(button); });
    // A record that cannot be read because the file is damaged is always reported: it is never
    // shown, and Repair can bring it back.
    connect(&subsystems_->screenLock, &ScreenLockSignals::screenLocked, &subsystems_->lock,
            &SessionLock::screenLocked);
    connect(&subsystems_->record, &CurrentRecord::readFailed, this,
            [this](const AppError& error) { state_.errors.reportAlways(error); });
    connect(ui.Data1, &DataControl::errorOccurred, this,
            [this](int number, const QString& source, const QString& description) {
                // Only damage is passed on from here; errors with another number are dropped by
                // this handler.
                if (number == dberr::Corrupt)
                    state_.errors.reportAlways(AppError(number, source, description));
            });
}

// If opening throws, the error goes to the caller and no merge is scheduled.
void frmMainLogin::openAndBind(const QString& path)
{
    // Qualified, because this member function hides the free function of the same name.
    kestrine::openAndBind(*ui_->Data1, path);
    // Copies a sync engine left beside the file are taken in once the window shows its records.
    QTimer::singleShot(0, this, [this] { subsystems_->merging.mergeConflictedCopies(); });
}

// Each step is an entry of its own, so one that fails does not keep the later ones from running.
// The window is still hidden at this point and its database not yet open: Startup opens that after
// the login.
void frmMainLogin::Form_Load()
{
    KeyedToolbar& toolbar = *toolbar_;
    StatusPanels& status = *status_;
    ignoreErrors({
        [&] { setWindowTitle(state_.productName); },
        [&] { subsystems_->editing.LockAll(); },
        [&] { placeAtLoad(this, state_.settings); },
        [&] {
            if (const auto requested = textToBoolean(state_.MaintenanceRequested))
                ui_->mnuRequestMaintaince->setChecked(*requested);
        },
        [&] { stacking_.keepOnTop(); },
        [&] {
            // Size 1 is the compact view, where Max is offered and Min is not; for any other size
            // it is the reverse.
            const bool compact = subsystems_->toolbar.viewSize() == 1;
            toolbar.button(QStringLiteral("Min"))->setEnabled(!compact);
            toolbar.button(QStringLiteral("Max"))->setEnabled(compact);
        },
        [&] { toolbar.setImageList(toolbarImageList()); },
        [&] { subsystems_->users.fillCombo(); },
        [&] { applyCheckMarks(); },
        [&] { subsystems_->generator.restoreAtLoad(); },
        [&] {
            status.setPanelToolTip(2, QStringLiteral("Status of Auto Password on new records"));
            status.setPanelToolTip(3, QStringLiteral("Auto Password type and number of characters"));
            status.setPanelToolTip(4, QLocale().toString(state_.today, QStringLiteral("dddd")));
        },
        [&] {
            // One of the two items is switched on: with a password set there is one to change or
            // delete, without one there is only one to add.
            if (values_.masterPassword.isSet())
                ui_->mnuChangeDeletePass->setEnabled(true);
            else
                ui_->mnuAddNewPassword->setEnabled(true);
        },
        [&] {
            // Found by number here and by key elsewhere, so a change to the button list must keep
            // these four at 21 to 24.
            toolbar.button(21)->setToolTip(QStringLiteral("Go to First Record"));
            toolbar.button(22)->setToolTip(QStringLiteral("Previous Record"));
            toolbar.button(23)->setToolTip(QStringLiteral("Next Record"));
            toolbar.button(24)->setToolTip(QStringLiteral("Go to Last Record"));
        },
        [&] { subsystems_->search.resetAtLoad(); },
        [&] {
            toolbar.button(QStringLiteral("BOF"))->setEnabled(false);
            toolbar.button(QStringLiteral("Previous"))->setEnabled(false);
        },
    });
}

// Shows the stored choices as check marks. Most of the generator's choices are still text and are
// converted here; the two values at the end are already true or false.
void frmMainLogin::applyCheckMarks()
{
    const auto mark = [](QAction* item, const QString& text) {
        // A text that does not convert gives no value, and the mark stays as it was.
        if (const auto value = textToBoolean(text))
            item->setChecked(*value);
    };
    const PasswordGenerator::Choices& generator = subsystems_->generator.choices();
    mark(ui_->mnuAllNumbers, generator.NumberPass);
    mark(ui_->mnuAllLetters, generator.LetterPass);
    mark(ui_->mnuBothLettNum, generator.BothPass);
    mark(ui_->mnuCharFour, generator.FourCharacters);
    mark(ui_->mnuCharSix, generator.SixCharacters);
    mark(ui_->mnuCharTen, generator.TenCharacters);
    mark(ui_->mnuCharTwelve, generator.TwelveCharacters);
    ui_->mnuAutoGenerateOnNew->setChecked(generator.AutoGenerate);
    ui_->mnuBackupReminder->setChecked(values_.backupSchedule.BackupReminderOn);
}

// The steps of a normal close, each guarded by itself, so that a failed backup still lets the
// clipboard be emptied and the settings be saved. Nothing here can stop the close.
void frmMainLogin::Form_QueryUnload()
{
    ignoreError([&] {
        const BackupScheduleState& schedule = values_.backupSchedule;
        // This return leaves only the backup step, not the function.
        if (!isExitBackupDue(schedule.BackupReminderOn, schedule.DaysUntilBackup))
            return;
        const QString text = QStringLiteral("Do you want to Backup your Database before closing?\r\n\r\n"
                                            "Your database was last backed up on ")
                             + schedule.LastBackupDateText
                             + QStringLiteral("\r\nNext scheduled backup is on ") + schedule.NextBackupText
                             + QStringLiteral(
                                 "\r\n\r\nPress Yes to Start Backup\r\n\r\nor press No to Exit.");
        // Any answer but Yes only brings the reminder, and the window closes either way.
        if (state_.prompts.askYesNo(text, QStringLiteral("Back up Database?"), Icon::Question, Answer::No)
            == Answer::Yes)
            backupDatabase();
        else
            state_.prompts.inform(QStringLiteral("Please remember to back up soon"));
    });
    // Only our own copy: what another program put there since is not ours to empty.
    ignoreError([&] { clipboard_->clearOurCopy(); });
    // A minimised window saves nothing at all, the check marks and view size included; the values
    // stored before stay in force.
    if (isMinimized())
        return;
    ignoreError([&] { saveSettingsAtExit(); });
}

// Collects placement, marks and view size in a list and hands it over in one call. The marks are
// read from the menu items, so what the user sees ticked is what is stored.
void frmMainLogin::saveSettingsAtExit()
{
    // One write of the store for all of them: each key on its own would rewrite the file.
    QList<std::pair<QString, QString>> values = placementSettings(this);
    const auto add = [&values](const char* key, bool value) {
        values.append({QString::fromLatin1(key), booleanText(value)});
    };
    add("RequestMaint", ui_->mnuRequestMaintaince->isChecked());
    add("BackupReminder", ui_->mnuBackupReminder->isChecked());
    values.append({QStringLiteral("WinSize"), QString::number(subsystems_->toolbar.viewSize())});
    add("LetterPass", ui_->mnuAllLetters->isChecked());
    add("NumberPass", ui_->mnuAllNumbers->isChecked());
    add("BothPass", ui_->mnuBothLettNum->isChecked());
    add("SixCharacters", ui_->mnuCharSix->isChecked());
    add("FourCharacters", ui_->mnuCharFour->isChecked());
    add("TenCharacters", ui_->mnuCharTen->isChecked());
    add("TwelveCharacters", ui_->mnuCharTwelve->isChecked());
    add("AutoGenPass", ui_->mnuAutoGenerateOnNew->isChecked());
    state_.settings.SaveSettings(kSettings, values);
}

void frmMainLogin::backupDatabase()
{
    subsystems_->maintenance.BackupDatabase();
}

// Moves to the record with this row id and brings the window to the front. Editing is answered
// before anything moves, so a record being edited is not left; NotInSet means there is no
// recordset or the row was not found in it, and the window is then not raised.
RecordLocator::Outcome frmMainLogin::showRecord(qint64 rowId)
{
    RecordNavigation& navigation = subsystems_->navigation;
    if (navigation.held())
        return Outcome::Editing;
    Recordset* recordset = ui_->Data1->recordset();
    if (!recordset)
        return Outcome::NotInSet;
    // Set inside the move and read straight after, so countedMove() must run the callback before
    // it returns. It stays false unless the seek succeeds.
    bool found = false;
    navigation.countedMove([&] { found = recordset->seekRowId(rowId); });
    if (!found)
        return Outcome::NotInSet;
    // The navigation commands may be off, as a search option switches them off; a record shown
    // this way turns them on again.
    navigation.enableAll(true);
    // Restored first, since raising a window does not undo its minimising.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    return Outcome::Shown;
}

DatabaseMaintenance& frmMainLogin::maintenance()
{
    return subsystems_->maintenance;
}

SessionLock& frmMainLogin::sessionLock()
{
    return subsystems_->lock;
}

// The data control is closed before the other windows. Each call has its own trap, so an error
// trapped in the first does not skip the second.
void frmMainLogin::Form_Unload()
{
    trapCommon(state_.errors, [&] { ui_->Data1->close(); });
    trapCommon(state_.errors, [] { shutdown(); });
}

// The event is accepted whatever the steps before it did, so a close cannot be refused. Everything
// is unloaded while Qt is still handling the event.
void frmMainLogin::closeEvent(QCloseEvent* event)
{
    if (!quiet_)
        Form_QueryUnload();
    event->accept();
    Form_Unload();
}

// Closes without the backup question, the emptying of the clipboard or the saving of settings.
// Startup uses it when the login is not passed: the window has been loaded but never shown. The
// flag must be set before close(), which leads to closeEvent().
void frmMainLogin::unloadQuietly()
{
    quiet_ = true;
    close();
}

void frmMainLogin::mnuexit_Click()
{
    close();
}

void frmMainLogin::mnuKeepMeOnTop_Click()
{
    stacking_.keepOnTop();
}

void frmMainLogin::mnuContents_Click()
{
    trapCommon(state_.errors, [&] { subsystems_->help.ShowHelp(kHelpFile, HELP_TAB); });
}

void frmMainLogin::mnuIndex_Click()
{
    subsystems_->help.ShowHelp(kHelpFile, HELP_KEY);
}

void frmMainLogin::showContextHelp(QWidget* control)
{
    subsystems_->contextHelp.request(control);
}

// Moves through the records with F8, F9, F11 and F12, or with Ctrl and the key one lower. Returns
// whether the key was one of them, so the filter can keep it from the control. Other modifiers are
// not looked at: Shift+F8 works like F8.
bool frmMainLogin::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Subtracted from the key codes, which run on without gaps in Qt. Without Ctrl, F8 goes to the
    // first record; with it c is 1 and F7 does, while Ctrl+F8 equals F9 - 1 and goes to the
    // previous one. Ctrl+F12 matches nothing.
    const int c = modifiers.testFlag(Qt::ControlModifier) ? 1 : 0;
    RecordNavigation& nav = subsystems_->navigation;
    // Starts as true and is cleared only when no key matched, so a command whose error is trapped
    // still counts as handled.
    bool handled = true;
    trapCommon(state_.errors, [&] {
        if (key == Qt::Key_F8 - c)
            nav.mnuBOF_Click();
        else if (key == Qt::Key_F9 - c)
            nav.mnuPreviousRecord_Click();
        else if (key == Qt::Key_F11 - c)
            nav.mnuNextRecord_Click();
        else if (key == Qt::Key_F12 - c)
            nav.mnuEOF_Click();
        else
            handled = false;
    });
    return handled;
}

// False as soon as one menu holding the action is disabled, even if another one holding it is
// enabled. An action in no menu passes, and owners that are not menus, such as toolbars, are not
// looked at.
bool frmMainLogin::inEnabledMenus(const QAction* action)
{
    const QList<QObject*> owners = action->associatedObjects();
    return std::none_of(owners.cbegin(), owners.cend(), [](const QObject* owner) {
        const auto* menu = qobject_cast<const QMenu*>(owner);
        return menu && !menu->isEnabled();
    });
}

// Decides for both paths of the filter: the shortcut event sent to an action and the key press a
// text box would claim. The lock's own action passes even in a disabled menu; until the subsystems
// exist it cannot be compared.
bool frmMainLogin::takesShortcut(const QAction* action) const
{
    // The lock is wanted most while a record is edited, when the File menu is off.
    return inEnabledMenus(action) || (subsystems_ && action == subsystems_->lock.action());
}

// Compares the key with its modifiers against the shortcut of each action under this window. An
// action that is disabled, or may not take shortcuts now, does not count, so the key then stays
// with the text box.
bool frmMainLogin::isMenuShortcut(const QKeyEvent* key) const
{
    const QKeySequence pressed(key->keyCombination());
    const QList<QAction*> actions = findChildren<QAction*>();
    return std::any_of(actions.cbegin(), actions.cend(), [&](const QAction* action) {
        return action->isEnabled() && takesShortcut(action) && action->shortcut() == pressed;
    });
}

// One filter serves two purposes. On the actions it swallows a shortcut whose menu is disabled; on
// the application it sees key events before the focused control. True stops an event, and whatever
// is not handled goes to the base class.
bool frmMainLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        auto* action = qobject_cast<QAction*>(watched);
        return (action && !takesShortcut(action)) || QMainWindow::eventFilter(watched, event);
    }
    // Every event of the program passes here, some for objects still being built: look at the
    // object only for the two key events this filter handles.
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    // The type check comes first, as the cast is valid only for widgets. Comparing window() leaves
    // the keys of dialogs and other windows alone.
    const bool here = watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this;
    // Returning true stops this event before the box can accept it. Qt then goes on to look for a
    // matching shortcut instead of sending the key to the box.
    if (here && type == QEvent::ShortcutOverride) {
        // A text box would keep Ctrl+A, Ctrl+C or Ctrl+X for itself; the menu's shortcuts win.
        if (isMenuShortcut(static_cast<QKeyEvent*>(event)))
            return true;
    } else if (here && type == QEvent::KeyPress) {
        // A handled key ends here, so the control with the focus does not get it as well.
        auto* key = static_cast<QKeyEvent*>(event);
        if (Form_KeyDown(key->key(), key->modifiers()))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace kestrine
