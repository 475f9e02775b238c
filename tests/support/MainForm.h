/*
 * Looks up the main window's widgets, menus and actions by type and object name, and keeps the
 * pointers as public members for tests to read and drive. The lookups run as default member
 * initializers, so constructing a MainForm also checks that the controls it lists exist.
 * MainWindowHarness builds one once start-up has returned a window and hands it out through ui().
 * The pointers are taken once and not owned here, so the window has to outlive their use.
 */
#pragma once
// The main window's controls for tests, found by their object names as a screen reader or a
// test robot finds them: tests never see the form's generated class.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "platform/db/DataControl.h"
#include "platform/widgets/KeyedToolbar.h"
#include "platform/widgets/PlainTextBox.h"
#include "platform/widgets/StatusPanels.h"

class MainForm {
public:
    // The body is empty because the find() calls below have already run by the time it is reached.
    // The window must therefore arrive with its controls created and named; one added later is not
    // picked up.
    explicit MainForm(QMainWindow& window) : window_(window) { }

private:
    // Has to stay above the control members: C++ initialises members in declaration order, and
    // find() reads this reference while they are being set.
    QMainWindow& window_;

    // Every control must be there: a missing one is a broken form, not a skipped check.
    template <typename T>
    T* find(const char* name) const
    {
        // findChild searches the whole tree under the window, not just direct children, and
        // matches type as well as name: a QLabel named txtUserName would not satisfy
        // find<QLineEdit>("txtUserName").
        T* found = window_.findChild<T*>(QString::fromLatin1(name));
        // qFatal ends the run, so the returned pointer is never null and tests need no check of
        // their own. The lookups go from top to bottom, so the message names the first control
        // missing.
        if (!found)
            qFatal("the main window has no %s named %s", T::staticMetaObject.className(), name);
        return found;
    }

public:
    QLabel* Label1 = find<QLabel>("Label1");
    QLineEdit* txtUserName = find<QLineEdit>("txtUserName");
    QComboBox* cmbUsers = find<QComboBox>("cmbUsers");
    QGroupBox* Frame1 = find<QGroupBox>("Frame1");
    QRadioButton* optBrowse = find<QRadioButton>("optBrowse");
    QRadioButton* optSiteName = find<QRadioButton>("optSiteName");
    QRadioButton* optUserName = find<QRadioButton>("optUserName");
    QLabel* Label2 = find<QLabel>("Label2");
    QLineEdit* txtWebName = find<QLineEdit>("txtWebName");
    QLabel* Label3 = find<QLabel>("Label3");
    QLineEdit* txtLoginName = find<QLineEdit>("txtLoginName");
    QLineEdit* txtLogEncrypted = find<QLineEdit>("txtLogEncrypted");
    QLineEdit* txtLogEnter = find<QLineEdit>("txtLogEnter");
    QPushButton* cmdCopyName = find<QPushButton>("cmdCopyName");
    QLabel* Label4 = find<QLabel>("Label4");
    QLineEdit* txtPassword = find<QLineEdit>("txtPassword");
    QLineEdit* Text2 = find<QLineEdit>("Text2");
    QLineEdit* Text1 = find<QLineEdit>("Text1");
    QPushButton* cmdCopyPass = find<QPushButton>("cmdCopyPass");
    QPushButton* cmdRequestPass = find<QPushButton>("cmdRequestPass");
    QLabel* Label5 = find<QLabel>("Label5");
    QLineEdit* txtWebSiteAdd = find<QLineEdit>("txtWebSiteAdd");
    QPushButton* cmdCopyWebAdd = find<QPushButton>("cmdCopyWebAdd");
    QGroupBox* Frame2 = find<QGroupBox>("Frame2");
    QLineEdit* txtFindUserName = find<QLineEdit>("txtFindUserName");
    QPushButton* cmdBOF = find<QPushButton>("cmdBOF");
    QPushButton* cmdFindPre = find<QPushButton>("cmdFindPre");
    QPushButton* cmdFindNext = find<QPushButton>("cmdFindNext");
    QPushButton* cmdEOF = find<QPushButton>("cmdEOF");
    QLabel* Label7 = find<QLabel>("Label7");
    QLineEdit* txtTypeSite = find<QLineEdit>("txtTypeSite");
    QLabel* Label6 = find<QLabel>("Label6");
    kestrine::PlainTextBox* txtComments = find<kestrine::PlainTextBox>("txtComments");
    QLabel* lbldata1 = find<QLabel>("lbldata1");
    kestrine::DataControl* Data1 = find<kestrine::DataControl>("Data1");
    // Names are compared exactly, case included: the lower-case f here and the h in mnuhelp must
    // match what the window sets.
    QMenu* mnufile = find<QMenu>("mnufile");
    QMenu* mnuSecurity = find<QMenu>("mnuSecurity");
    QMenu* mnuDatabase = find<QMenu>("mnuDatabase");
    QMenu* mnuDataMaint = find<QMenu>("mnuDataMaint");
    QMenu* mnuAutoPass = find<QMenu>("mnuAutoPass");
    QMenu* mnuhelp = find<QMenu>("mnuhelp");
    // A QAction is a QObject but not a widget. It is found through its parents, so an action shown
    // in a menu without the window among its ancestors would be missed.
    QAction* mnuAddNewPassword = find<QAction>("mnuAddNewPassword");
    QAction* mnuChangeDeletePass = find<QAction>("mnuChangeDeletePass");
    QAction* mnuLockKestrine = find<QAction>("mnuLockKestrine");
    QAction* mnuKeepMeOnTop = find<QAction>("mnuKeepMeOnTop");
    QAction* mnuExit = find<QAction>("mnuExit");
    QAction* mnuAddUser = find<QAction>("mnuAddUser");
    QAction* mnuAddNew = find<QAction>("mnuAddNew");
    QAction* mnuEditRecords = find<QAction>("mnuEditRecords");
    QAction* mnuCancel = find<QAction>("mnuCancel");
    QAction* mnuDelete = find<QAction>("mnuDelete");
    QAction* mnuSave = find<QAction>("mnuSave");
    QAction* mnuBOF = find<QAction>("mnuBOF");
    QAction* mnuPreviousRecord = find<QAction>("mnuPreviousRecord");
    QAction* mnuNextRecord = find<QAction>("mnuNextRecord");
    QAction* mnuEOF = find<QAction>("mnuEOF");
    QAction* mnuBackupReminder = find<QAction>("mnuBackupReminder");
    QAction* mnuRequestMaintaince = find<QAction>("mnuRequestMaintaince");
    QAction* mnuChangeBackUpSet = find<QAction>("mnuChangeBackUpSet");
    QAction* mnuDisplayDefaultData = find<QAction>("mnuDisplayDefaultData");
    QAction* mnuChangeDefaultData = find<QAction>("mnuChangeDefaultData");
    QAction* mnuLastBackup = find<QAction>("mnuLastBackup");
    QAction* mnuBackup = find<QAction>("mnuBackup");
    QAction* mnuAutoGenerateOnNew = find<QAction>("mnuAutoGenerateOnNew");
    QAction* mnuAllLetters = find<QAction>("mnuAllLetters");
    QAction* mnuAllNumbers = find<QAction>("mnuAllNumbers");
    QAction* mnuBothLettNum = find<QAction>("mnuBothLettNum");
    QAction* mnuCharFour = find<QAction>("mnuCharFour");
    QAction* mnuCharSix = find<QAction>("mnuCharSix");
    QAction* mnuCharTen = find<QAction>("mnuCharTen");
    QAction* mnuCharTwelve = find<QAction>("mnuCharTwelve");
    QAction* mnuContents = find<QAction>("mnuContents");
    QAction* mnuIndex = find<QAction>("mnuIndex");
    QAction* mnuPLHomeSite = find<QAction>("mnuPLHomeSite");
    QAction* mnuLogInWeb = find<QAction>("mnuLogInWeb");
    QAction* mnuFaqSite = find<QAction>("mnuFaqSite");
    QAction* mnuAbout = find<QAction>("mnuAbout");
    // Member and object name differ here and for status below. The string decides the lookup, so
    // it must follow the window's name, not the member's.
    kestrine::KeyedToolbar* toolbar = find<kestrine::KeyedToolbar>("Toolbar1");
    kestrine::StatusPanels* status = find<kestrine::StatusPanels>("StatusBar1");
};
