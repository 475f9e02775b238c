// Right-click explanations on the real windows: the main window, the password window and the
// backup schedule window, pressed through the window system as a mouse does.
#include "records/model/CurrentRecord.h"

#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>
#include <functional>

#include "app/frmWhatsThis.h"
#include "maintenance/frmDays.h"
#include "platform/Twips.h"
#include "platform/WindowStacking.h"
#include "platform/widgets/StatusPanels.h"
#include "support/DialogForms.h"
#include "support/MainWindowHarness.h"

using namespace kestrine;

// The window that holds the control of a test row. Program::at turns the value into the action
// that brings the window up, so a new value needs its own case there; without one, at() returns
// false and the QVERIFY around it fails.
enum class Where { Main, PasswordWindow, ScheduleWindow };
// The state the main window is put into before the press. Program::at looks at it for Where::Main
// alone; rows for the two modal windows carry Browsing, which has no effect there.
enum class State { Browsing, Editing, Searching };
// The way press() dismisses a popup. The ways are not equal: the rows of
// closingPutsTheMainWindowOnTop expect the main window back on top after Click and Escape, but not
// after CloseShortcut.
enum class Close { Click, Escape, CloseShortcut };
// QTest::addColumn and QFETCH pass values through Qt's meta-type system, so the three enums are
// declared to it. The macro has to stand at global scope, which is why the enums are outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Where)
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Close)

namespace {

// What a popup showed while it was up.
struct Seen {
    // Stays 0 when no popup came up; the other fields then keep their defaults, so tests compare
    // this one first.
    int count = 0;
    QString title;
    QString text;
    QString accessibleName;
    QRect geometry;  // inside the frame
    QRect frame;
    int textHeight = 0;
    // Top edge of Label1 inside the popup, in pixels. The default of -1 is no real position for
    // it.
    int closeLineTop = -1;
    // Starts as true so that a test expecting the main window to have left the topmost band fails
    // when no popup filled this in.
    bool mainOnTop = true;
    // Kept for comparison by address. Tests read it after a modal caller has closed, so it should
    // not be dereferenced.
    QWidget* parentWindow = nullptr;
    // Grabbed while the popup is up, because its pixels cannot be read once press() has closed it.
    QImage picture;
    QColor titleColour, whatsThisColour;
    QFont titleFont, whatsThisFont;
};

// Runs the event loop three times without blocking, so that work queued while handling one round
// gets its turn in a later one. It does not wait for timers that are not yet due; use the QTest
// wait functions for those.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Presses and releases `button` on `control` through its window. A popup that comes up is
// looked at and closed the way `close` says.
Seen press(QWidget* control, Qt::MouseButton button, QWidget* mainWindow, Close close = Close::Click)
{
    Seen seen;
    // Events are sent to the top-level window and not to the control, so Qt itself finds the
    // widget under the point, as it does for a real mouse.
    QWidget* top = control->window();
    // landingPoint gives a point in the control's own coordinates and mapTo turns it into window
    // coordinates. For a control at (100, 40) in its window, a point (8, 5) becomes (108, 45).
    const QPoint at = control->mapTo(top, landingPoint(control));
    // Shared by the timer handler and the code after the press, so that one press gets exactly one
    // release, whichever of them comes first.
    bool released = false;
    // Every popup that comes up is counted and closed: one press must bring up one popup.
    QTimer look;
    // The timer repeats, so a second popup after the first is found and counted too.
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        // The cast gives null when nothing is modal and also when the active modal window is
        // another one, such as the password window a press was made in. Those ticks are skipped
        // and the timer looks again 10 ms later.
        auto* popup = qobject_cast<frmWhatsThis*>(QApplication::activeModalWidget());
        if (!popup)
            return;
        ++seen.count;
        // Geometry, frame and stacking mean little before the window system has shown the popup. A
        // timeout here warns and goes on, because the popup still has to be closed below.
        if (!QTest::qWaitForWindowExposed(popup))
            qWarning("popup not exposed");
        seen.title = popup->lblCaption()->text();
        seen.text = popup->Label3()->text();
        seen.accessibleName = popup->accessibleName();
        seen.geometry = popup->geometry();
        seen.frame = popup->frameGeometry();
        seen.textHeight = popup->Label3()->height();
        seen.closeLineTop = popup->Label1()->y();
        // Has to be read before the popup is closed, since closing it may put the main window back
        // on top.
        seen.mainOnTop = isTopmost(mainWindow);
        // The popup's parent may be a control inside a window, so its top-level window is taken.
        // Null stands for a popup without a parent.
        seen.parentWindow = popup->parentWidget() ? popup->parentWidget()->window() : nullptr;
        // grab() renders the widget without its frame, so pixel (0, 0) is the corner of the
        // popup's own ground.
        seen.picture = popup->grab().toImage();
        seen.titleColour = popup->lblCaption()->palette().color(QPalette::WindowText);
        seen.whatsThisColour = popup->Label2()->palette().color(QPalette::WindowText);
        seen.titleFont = popup->lblCaption()->font();
        seen.whatsThisFont = popup->Label2()->font();
        // The hand lets go of the button that asked before it clicks the popup away; the
        // release goes to the window pressed, which the popup blocks.
        if (!released)
            QTest::mouseRelease(top->windowHandle(), button, {}, at);
        // Set outside the condition's branch: from here on the release has been sent, and neither
        // a second popup nor the code after the press may send another.
        released = true;
        switch (close) {
        case Close::Click: {
            // A click on the text closes it as well as one on the window's own ground.
            const QPoint onText = popup->Label3()->geometry().center();
            // Goes through the popup's window handle, so the click lands on whatever lies at that
            // point, here the label and not the form behind it.
            QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, onText);
            break;
        }
        case Close::Escape: QTest::keyClick(popup, Qt::Key_Escape); break;
        case Close::CloseShortcut:
            // What the window system sends for the close box or the close shortcut.
            popup->windowHandle()->close();
            break;
        }
        // The pointer is compared with the current modal widget before it is used, so a popup that
        // has already closed is not called.
        if (QApplication::activeModalWidget() == popup)
            popup->reject();  // a popup that would not close must not hang the test
    });
    // Must run before the press. If the popup opens its own event loop inside the press handler,
    // mousePress does not return until the popup closes, and this timer is what closes it.
    look.start();
    QTest::mousePress(top->windowHandle(), button, {}, at);
    // Reached with `released` still false when no popup came up during the press, as with a left
    // click or a disabled control. The release then completes an ordinary click.
    if (!released)
        QTest::mouseRelease(top->windowHandle(), button, {}, at);
    // Lets work queued by the press and release finish before the caller checks the program's
    // state. `look` is still alive here and may report a late popup.
    settle();
    return seen;
}

// Runs `steps` on the modal window that `open` brings up, then closes it by Escape. False when
// none came up.
bool inModal(const std::function<void()>& open, const std::function<void(QWidget*)>& steps)
{
    // Set inside the callback, so the return value tells whether a dialog really appeared and not
    // just that open() returned.
    bool ran = false;
    // The callback is armed before open() is called, because the steps have to run while the
    // dialog is up and open() may not return before it has closed. The references it captures stay
    // valid, as open() is called in this same function.
    whenModal<QDialog>([&](QDialog& w) {
        ran = true;
        // Key events and focus need an active window, so the dialog is activated and waited for
        // before the steps run.
        QApplication::setActiveWindow(&w);
        if (!QTest::qWaitForWindowActive(&w))
            qWarning("window not active");
        steps(&w);
        // The steps may have closed the dialog themselves. If it is still up, Escape ends it so
        // that open() can return.
        if (w.isVisible())
            QTest::keyClick(&w, Qt::Key_Escape);
    });
    open();
    return ran;
}

// A running program for one test: twelve fixture records, one user name and a backup schedule.
// Tests create their own on the stack, so a setting or clicked option in one row does not carry
// over into the next. Construction fills the database and the settings first and starts the window
// last.
struct Program {
    MainWindowHarness h;

    Program()
    {
        h.writeDatabase(fixture::twelve());
        // Settings are stored as text, numbers too, and have to be in place before startActive
        // brings the window up.
        h.settings.store(QStringLiteral("Users"), QStringLiteral("UserOne"), QStringLiteral("Ann"));
        h.settings.store(QStringLiteral("Settings"), QStringLiteral("DaysToBackUp"), QStringLiteral("7"));
        h.settings.store(QStringLiteral("Settings"), QStringLiteral("ReminderDays"), QStringLiteral("3"));
        startActive(h);
    }
    // A borrowed pointer: the harness keeps the window, and it lives no longer than this Program.
    QWidget* main() const { return h.window.get(); }

    // Brings up the window and state of a row and runs `steps` on that window.
    bool at(Where where, State state, const std::function<void(QWidget*)>& steps)
    {
        switch (where) {
        case Where::Main:
            // Browsing needs no action, as the window starts in it. For Searching the click lands
            // 8 pixels from the left at half height, on the radio button itself: with a height of
            // 20 that is (8, 10). The middle of a wide button could miss the part that reacts to
            // the mouse.
            if (state == State::Editing)
                h.ui().mnuEditRecords->trigger();
            else if (state == State::Searching)
                QTest::mouseClick(h.ui().optSiteName, Qt::LeftButton, {},
                                  QPoint(8, h.ui().optSiteName->height() / 2));
            // Gives the controls time to follow the new state, since the steps may press one that
            // was disabled a moment ago.
            settle();
            steps(main());
            return true;
        // The steps run inside the dialog's lifetime, so whatever a test wants to check about the
        // dialog has to be read there; when at() returns, the dialog has been closed.
        case Where::PasswordWindow: return inModal([this] { h.ui().mnuAddNewPassword->trigger(); }, steps);
        case Where::ScheduleWindow: return inModal([this] { h.ui().mnuChangeBackUpSet->trigger(); }, steps);
        }
        return false;
    }
};

// Finds a control by object name. Names repeat between windows: Frame1 is in the main window and
// in the schedule window, and Label1 to Label3 are in the main and the password window. The result
// is null when the window has no such control of its own.
QWidget* controlIn(QWidget* window, const QString& name)
{
    // Only the window's own controls: the main window also owns the dialogs it opened.
    for (QWidget* w : window->findChildren<QWidget*>(name))
        if (w->window() == window)
            return w;
    return nullptr;
}

// Measured pixel sizes as a double in twips, so that they can be compared with the popup's sizes,
// which are laid down in twips.
double twips(int pixels)
{
    return pixelsToTwips(pixels);
}

}  // namespace

// Each test starts its own Program, presses controls through press() and then compares the Seen it
// returns. Checks on a modal window run inside the callback given to Program::at, and results are
// carried out in local variables, because the window is gone afterwards. A QVERIFY that fails
// inside such a callback leaves just the callback; the test function itself goes on to its later
// checks.
class TestContextHelp : public QObject {
    Q_OBJECT

private slots:
    // The table of explained controls, used by both the right-press and the left-click test
    // through their own _data functions. Qt Test does not run a slot whose name ends in _data as a
    // test, so this one needs no partner.
    void popups_data()
    {
        QTest::addColumn<Where>("where");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("title");
        // Compared character by character. Doubled spaces, trailing spaces and unusual spellings
        // in the rows are part of what is expected, so tidying a text here breaks its row.
        QTest::addColumn<QString>("text");
        // The title ends with a space, and so does the accessible name the test builds from it:
        // "What's This? Copy Name ".
        QTest::newRow("frmMainLogin.cmdCopyName")
            << Where::Main << State::Browsing << QStringLiteral("cmdCopyName") << QStringLiteral("Copy Name ")
            << QStringLiteral(
                   "This will copy your Login Name so that you can paste it into the sign on log for the "
                   "web site.  This will work with most sites.");
        QTest::newRow("frmMainLogin.cmdCopyPass")
            << Where::Main << State::Browsing << QStringLiteral("cmdCopyPass")
            << QStringLiteral("Copy Password")
            << QStringLiteral(
                   "This will copy your password so you can paste the password into the sign on log for the "
                   "web site.  This should work on most sites.");
        QTest::newRow("frmMainLogin.cmdCopyWebAdd")
            << Where::Main << State::Browsing << QStringLiteral("cmdCopyWebAdd")
            << QStringLiteral("Copy Address")
            << QStringLiteral(
                   "This will copy the web address so you can paste it into your web browser's navigation "
                   "box.");
        // The one row in the edit state. The test insists that the control is visible and enabled
        // before it presses.
        QTest::newRow("frmMainLogin.cmdRequestPass")
            << Where::Main << State::Editing << QStringLiteral("cmdRequestPass")
            << QStringLiteral("Generate Password")
            << QStringLiteral(
                   "Clicking this button will generate a password based on the type password you have "
                   "selected from the Menu.  If you have Auto Password generation, ON, clicking this button "
                   "will generate another password.");
        // The string is split between two spaces: "Next Record. " and " And clicking" join to two
        // spaces after the full stop.
        QTest::newRow("frmMainLogin.Data1")
            << Where::Main << State::Browsing << QStringLiteral("Data1") << QStringLiteral("Database Control")
            << QStringLiteral(
                   "Use this control to move from one record to another.  Clicking on the far left button "
                   "will take you to the First Record, clicking on the middle left button will move to the "
                   "previous record.  Clicking on the middle right button will move you to the Next Record. "
                   " And clicking on the far Right button will take you to the Last Record");
        QTest::newRow("frmMainLogin.Frame1")
            << Where::Main << State::Browsing << QStringLiteral("Frame1") << QStringLiteral("Search Options")
            << QStringLiteral(
                   "This contains 3 buttons, Web Site Name, User Name, and Browse.  To search for a Web "
                   "Site you need to click on Web Site Name.  To search for all Login's for a particullar "
                   "user or account then click on User Name. And to return to Browse you need to click on "
                   "Browse.  Please note that while searching for either Web Site or User the Database "
                   "Controls are disabled.  To return to ALL Records you need to select Browse.");
        // Needs the search state, because this frame is disabled while browsing;
        // disabledControlExplainsNothing covers that side.
        QTest::newRow("frmMainLogin.Frame2")
            << Where::Main << State::Searching << QStringLiteral("Frame2") << QStringLiteral("Find Records")
            << QStringLiteral(
                   "You use these controls to move from one record to another within the FOUND SET.  These "
                   "controls work like the Database Controls but will only move between the records which "
                   "match your find request");
        QTest::newRow("frmMainLogin.Label1")
            << Where::Main << State::Browsing << QStringLiteral("Label1") << QStringLiteral("User Name")
            << QStringLiteral(
                   "This is the name of the User or Account Number that you want to identify, but is not "
                   "necessary the same as the Login Name. You can store up to 8 different names or "
                   "accounts.");
        QTest::newRow("frmMainLogin.Label2")
            << Where::Main << State::Browsing << QStringLiteral("Label2") << QStringLiteral("Web Site Name")
            << QStringLiteral(
                   "This is the Name of the Web Site, but not the WWW Address of the Site.  Use this for a "
                   "short name  to identify the site.  ex. HotMail, Microsoft Home, My Home Page. ");
        QTest::newRow("frmMainLogin.Label3")
            << Where::Main << State::Browsing << QStringLiteral("Label3") << QStringLiteral("Login Name")
            << QStringLiteral(
                   "This is your Login Name.  The data you see here is automatically encrypted prior to "
                   "being written to your database, and then is decrypted for you to read.");
        // There is no space after "password." and a carriage return with line feed in the middle;
        // both are expected exactly so.
        QTest::newRow("frmMainLogin.Label4")
            << Where::Main << State::Browsing << QStringLiteral("Label4") << QStringLiteral("Password")
            << QStringLiteral(
                   "This is your password.The data you see here is automatically encrypted prior to being "
                   "written to your database, and then is decrypted for you to read.\r\nFor added security "
                   "Kestrine will generate a password for you to eliminate the common passwords everyone "
                   "uses, ie. birthdate, home address.");
        QTest::newRow("frmMainLogin.Label5") << Where::Main << State::Browsing << QStringLiteral("Label5")
                                             << QStringLiteral("Web Site Address")
                                             << QStringLiteral("This is the WWW Address of the Web Site.");
        QTest::newRow("frmMainLogin.Label6")
            << Where::Main << State::Browsing << QStringLiteral("Label6") << QStringLiteral("Comments")
            << QStringLiteral("You can use this for any extra information you need for this site. ");
        QTest::newRow("frmMainLogin.Label7")
            << Where::Main << State::Browsing << QStringLiteral("Label7") << QStringLiteral("Type Site")
            << QStringLiteral("This is the Type of Site. ex. Mail, Stocks, Affiliate");
        QTest::newRow("frmMainLogin.optBrowse")
            << Where::Main << State::Browsing << QStringLiteral("optBrowse") << QStringLiteral("Browse")
            << QStringLiteral(
                   "To return to Browse Mode you need to click on Browse.  If this button is selected and "
                   "the word Browse is a blue color you are in the Browse Mode.  Please note that while "
                   "searching for either Web Site or User the Database Controls are disabled.  To return to "
                   "ALL Records you need to select Browse.");
        QTest::newRow("frmMainLogin.optSiteName")
            << Where::Main << State::Browsing << QStringLiteral("optSiteName")
            << QStringLiteral("Web Site Name")
            << QStringLiteral(
                   "To search for a Web Site you need to click on Web Site Name.  Once selected the control "
                   "to the right will be enabled and you can enter your search  request in the text box.  "
                   "As you type your search string, Kestrine will perform a quick search and will start "
                   "finding records which match the characters in your string.  Typing additional "
                   "characters will reduce the found set of records.");
        // Expects the title and text of the Frame1 row, word for word, and not an explanation of
        // its own. A change to one of the two rows usually belongs in the other as well.
        QTest::newRow("frmMainLogin.optUserName")
            << Where::Main << State::Browsing << QStringLiteral("optUserName")
            << QStringLiteral("Search Options")
            << QStringLiteral(
                   "This contains 3 buttons, Web Site Name, User Name, and Browse.  To search for a Web "
                   "Site you need to click on Web Site Name.  To search for all Login's for a particullar "
                   "user or account then click on User Name. And to return to Browse you need to click on "
                   "Browse.  Please note that while searching for either Web Site or User the Database "
                   "Controls are disabled.  To return to ALL Records you need to select Browse.");
        QTest::newRow("frmNewPassword.chkNoPassWord")
            << Where::PasswordWindow << State::Browsing << QStringLiteral("chkNoPassWord")
            << QStringLiteral("No Password Protection")
            << QStringLiteral("Click here if you do not want to use password protection.");
        // Label1, Label2 and Label3 also name labels of the main window with other texts, so these
        // rows show too that the right window's control was pressed.
        QTest::newRow("frmNewPassword.Label1")
            << Where::PasswordWindow << State::Browsing << QStringLiteral("Label1")
            << QStringLiteral("New Password")
            << QStringLiteral("Enter your new password or leave blank if you do not want to use a password.");
        QTest::newRow("frmNewPassword.Label2")
            << Where::PasswordWindow << State::Browsing << QStringLiteral("Label2")
            << QStringLiteral("Confirm Password")
            << QStringLiteral("You must reenter your password here to confirm.");
        QTest::newRow("frmNewPassword.Label3")
            << Where::PasswordWindow << State::Browsing << QStringLiteral("Label3")
            << QStringLiteral("Old Password") << QStringLiteral("This is your old password.");
        QTest::newRow("frmDays.Frame1") << Where::ScheduleWindow << State::Browsing
                                        << QStringLiteral("Frame1") << QStringLiteral("Days Between Backups")
                                        << QStringLiteral("Number of days between database backups.");
        QTest::newRow("frmDays.txtReminderDays")
            << Where::ScheduleWindow << State::Browsing << QStringLiteral("txtReminderDays")
            << QStringLiteral("Reminder Days")
            << QStringLiteral(
                   "This is the number of days prior to your next back up, in which you will receive  your "
                   "reminder to Back Up your database");
    }

    // Qt Test pairs a test with the function of the same name plus _data, so sharing a table takes
    // this small forwarder.
    void rightPressShowsTheControlsTitleAndText_data() { popups_data(); }
    void rightPressShowsTheControlsTitleAndText()
    {
        QFETCH(Where, where);
        QFETCH(State, state);
        QFETCH(QString, control);
        QFETCH(QString, title);
        QFETCH(QString, text);
        Program p;
        Seen seen;
        // Remembers the window the press was made in, to check below that the popup belongs to it
        // and not always to the main window.
        QWidget* caller = nullptr;
        QVERIFY(p.at(where, state, [&](QWidget* window) {
            caller = window;
            QWidget* c = controlIn(window, control);
            // The null check comes first and guards the two calls after it. A hidden or disabled
            // control would fail later with a count of 0, which says less than this message with
            // its name.
            QVERIFY2(c && c->isVisible() && c->isEnabled(), qPrintable(control));
            seen = press(c, Qt::RightButton, p.main());
        }));
        // Exactly one: 0 means the press explained nothing, 2 that both a control and something
        // around it answered the same press.
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.accessibleName, QStringLiteral("What's This? ") + title);
        QCOMPARE(seen.parentWindow, caller);
        // No popup may be left behind. Another modal window is allowed by this check.
        QVERIFY(!QApplication::activeModalWidget()
                || !qobject_cast<frmWhatsThis*>(QApplication::activeModalWidget()));
    }

    void leftClickShowsNoPopup_data() { popups_data(); }
    // Runs the same rows with the left button. The click is complete, press and release, so the
    // control does its normal work, and no explanation may appear on top of it.
    void leftClickShowsNoPopup()
    {
        QFETCH(Where, where);
        QFETCH(State, state);
        QFETCH(QString, control);
        Program p;
        Seen seen;
        QVERIFY(p.at(where, state, [&](QWidget* window) {
            QWidget* c = controlIn(window, control);
            QVERIFY(c);
            seen = press(c, Qt::LeftButton, p.main());
        }));
        QCOMPARE(seen.count, 0);
    }

    void thePopupsLook()
    {
        Program p;
        const Seen seen = press(p.h.ui().cmdCopyName, Qt::RightButton, p.main());
        QCOMPARE(seen.count, 1);
        // Light yellow ground, red "What's This?", the title in blue; bold, in the sans-serif face.
        QCOMPARE(seen.picture.pixelColor(2, 2), QColor(255, 255, 192));
        // Colours come from the labels' palettes, while the ground is read from the grabbed
        // picture, as that shows what was really painted.
        QCOMPARE(seen.whatsThisColour, QColor(255, 0, 0));
        QCOMPARE(seen.titleColour, QColor(0, 0, 255));
        QVERIFY(seen.whatsThisFont.bold() && seen.titleFont.bold());
        QCOMPARE(seen.whatsThisFont.pointSizeF(), 9.75);
        QCOMPARE(seen.titleFont.pointSizeF(), 12.0);
        QCOMPARE(seen.titleFont.styleHint(), QFont::SansSerif);
        // 6165 twips are 411 pixels at 15 twips a pixel. Comparing the width inside the frame
        // keeps the check free of the platform's border.
        QCOMPARE(seen.geometry.width(), twipsToPixels(6165));
        // Centred across the screen when it loads, before its frame is known.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Width of one side border: a frame of 415 pixels around 411 gives 2. Centring without the
        // frame can leave the framed window off by that much, and one more pixel is allowed for
        // rounding, so 3 in this example.
        const int frameSide = (seen.frame.width() - seen.geometry.width()) / 2;
        QVERIFY(qAbs(seen.frame.center().x() - screen.center().x()) <= frameSide + 1);
    }

    void longTextGrowsThePopupDownwards()
    {
        Program p;
        // Label5 has a text of one short sentence and Frame1 one of several lines. The comparisons
        // below depend on the two needing different heights.
        const Seen shortText = press(p.h.ui().Label5, Qt::RightButton, p.main());
        const Seen longText = press(p.h.ui().Frame1, Qt::RightButton, p.main());
        QCOMPARE(shortText.count, 1);
        QCOMPARE(longText.count, 1);
        QVERIFY(longText.textHeight > shortText.textHeight);
        // The height tolerance of 15 twips is one pixel. A text 40 pixels high is 600 twips, so
        // the popup should be 1850; the nearest whole pixel count, 123, gives 1845, which is 5 off
        // and passes.
        for (const Seen& seen : {shortText, longText}) {
            // Height: the text's height and 1250 twips; the closing line 300 twips above the bottom.
            QVERIFY(qAbs(twips(seen.geometry.height()) - (twips(seen.textHeight) + 1250)) <= 15);
            // Measured from the bottom up: 300 twips are 20 pixels, so in a popup 123 pixels high
            // the closing line starts at about 103.
            QVERIFY(qAbs(twips(seen.geometry.height() - seen.closeLineTop) - 300) <= 15);
        }
        QVERIFY(longText.geometry.height() > shortText.geometry.height());
        // Centred for the height it was loaded with, then grown downwards: the same top for both.
        QCOMPARE(longText.geometry.top(), shortText.geometry.top());
        QVERIFY(longText.geometry.bottom() > shortText.geometry.bottom());
    }

    void closingPutsTheMainWindowOnTop_data()
    {
        QTest::addColumn<Where>("where");
        QTest::addColumn<QString>("control");
        QTest::addColumn<Close>("close");
        QTest::addColumn<bool>("onTopAfter");
        // The last column is what isTopmost should say about the main window after the popup has
        // closed but while the calling window is still open.
        QTest::newRow("main, click") << Where::Main << QStringLiteral("Label2") << Close::Click << true;
        QTest::newRow("main, Escape") << Where::Main << QStringLiteral("Label2") << Close::Escape << true;
        QTest::newRow("main, close shortcut")
            << Where::Main << QStringLiteral("Label2") << Close::CloseShortcut << false;
        QTest::newRow("schedule, click")
            << Where::ScheduleWindow << QStringLiteral("Frame1") << Close::Click << true;
        QTest::newRow("schedule, close shortcut")
            << Where::ScheduleWindow << QStringLiteral("txtReminderDays") << Close::CloseShortcut << false;
        QTest::newRow("password, click")
            << Where::PasswordWindow << QStringLiteral("Label2") << Close::Click << true;
    }
    void closingPutsTheMainWindowOnTop()
    {
        QFETCH(Where, where);
        QFETCH(QString, control);
        QFETCH(Close, close);
        QFETCH(bool, onTopAfter);
        Program p;
        // The main window starts in the topmost band; otherwise "on top afterwards" would say
        // nothing about the popup having restored it.
        QVERIFY(isTopmost(p.main()));
        Seen seen;
        // Both start with the value that fails the check, so a callback that did not run cannot
        // pass for a good result.
        bool callerOnTop = true, mainOnTopAfter = !onTopAfter;
        QVERIFY(p.at(where, State::Browsing, [&](QWidget* window) {
            seen = press(controlIn(window, control), Qt::RightButton, p.main(), close);
            callerOnTop = isTopmost(window);
            // Looked at while the calling window is still open.
            mainOnTopAfter = isTopmost(p.main());
        }));
        QCOMPARE(seen.count, 1);
        QVERIFY(!seen.mainOnTop);  // out of the band while the popup is up
        QCOMPARE(mainOnTopAfter, onTopAfter);
        // A calling dialog may not end up in the topmost band itself; that place belongs to the
        // main window.
        if (where != Where::Main)
            QVERIFY(!callerOnTop);
        // The menu command has to bring the window back after a close that left it out of the
        // band. Rows with a dialog skip this step.
        if (!onTopAfter && where == Where::Main) {
            // Until Keep On Top puts it back.
            p.h.ui().mnuKeepMeOnTop->trigger();
            QVERIFY(isTopmost(p.main()));
        }
    }

    void rightPressDoesNotDoTheControlsWork()
    {
        Program p;
        MainForm& ui = p.h.ui();
        // A marker text: any copy button that did its work during the presses would replace it.
        QApplication::clipboard()->setText(QStringLiteral("theirs"));
        const QString site = ui.txtWebName->text();
        // The two search options, the three copy buttons and the navigator all have an action of
        // their own on a click. Each must give one popup, which also proves that the presses
        // reached them.
        for (QWidget* c : std::initializer_list<QWidget*> {ui.optSiteName, ui.optUserName, ui.cmdCopyPass,
                                                           ui.cmdCopyName, ui.cmdCopyWebAdd, ui.Data1})
            QCOMPARE(press(c, Qt::RightButton, p.main()).count, 1);
        QVERIFY(ui.optBrowse->isChecked());
        QVERIFY(!p.h.window->currentRecord().searching());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("theirs"));
        // The navigator does not move; its own handler still writes the count after the help.
        QCOMPARE(ui.txtWebName->text(), site);
        // Twelve is the size of the fixture, so the count shows that the navigator's handler ran
        // without moving the record.
        QCOMPARE(p.h.ui().status->panelText(1), QStringLiteral("Number of records:  12"));
    }

    void rightPressTakesNoFocus()
    {
        Program p;
        // Filled inside the dialog callback and checked after it. They start as false so that a
        // dialog that failed to open fails the test.
        bool focusKept = false, stillChecked = false, noPassShown = false;
        int shown = 0;
        QVERIFY(p.at(Where::PasswordWindow, State::Browsing, [&](QWidget* window) {
            const NewPasswordForm w(*window);
            // The focus must be in this box before the press, since the test is about what losing
            // it would cause.
            w.txtNewPassword->setFocus();
            QTest::keyClicks(w.txtNewPassword, QStringLiteral("abc"));
            // Leaving the New box would uncheck the box and hide "No Password Entered".
            shown = press(w.chkNoPassWord, Qt::RightButton, p.main()).count;
            settle();
            // Asks the window for its own focus widget, which it remembers even while another
            // window is the active one.
            focusKept = window->focusWidget() == w.txtNewPassword;
            stillChecked = w.chkNoPassWord->isChecked();
            noPassShown = w.lblNoPass->isVisible();
        }));
        QCOMPARE(shown, 1);
        QVERIFY(focusKept);
        QVERIFY(stillChecked);
        QVERIFY(noPassShown);
    }

    // The explanation also opens from the keyboard. No mouse button is involved, so this test does
    // not use press() and closes the popup by calling its click handler directly.
    void menuKeyExplainsTheFocusedControl()
    {
        Program p;
        Seen seen;
        QTimer look;
        look.setSingleShot(true);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (auto* popup = qobject_cast<frmWhatsThis*>(QApplication::activeModalWidget())) {
                seen.count++;
                seen.title = popup->lblCaption()->text();
                popup->Form_Click();
            }
        });
        // A timer of 0 fires as soon as an event loop runs, which here is the popup's own loop
        // inside sendEvent below. It has to be started first, because sendEvent does not return
        // while the popup is open.
        look.start(0);
        QPushButton* button = p.h.ui().cmdCopyWebAdd;
        button->setFocus();
        // The Keyboard reason is what makes this the menu key. There is no mouse position, so the
        // button's centre is given, once in its own and once in screen coordinates.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, button->rect().center(),
                              button->mapToGlobal(button->rect().center()));
        QApplication::sendEvent(button, &key);
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.title, QStringLiteral("Copy Address"));
    }

    void disabledControlExplainsNothing()
    {
        Program p;
        // Browsing: the Find Records frame is switched off.
        QVERIFY(!p.h.ui().Frame2->isEnabled());
        // press() needs no enabled control: it sends the event to the window at the frame's
        // position, and a count of 0 shows that nothing there answered.
        QCOMPARE(press(p.h.ui().Frame2, Qt::RightButton, p.main()).count, 0);
    }
};

// Makes a main() with a QApplication, which the widgets need, and runs the private slots. The moc
// file is included below because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestContextHelp)
#include "tst_contexthelp.moc"
