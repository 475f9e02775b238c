// The toolbar on the real main window: its exact keys, compact and full view with the view size
// written at exit, the navigation buttons that leave the menu alone, and exit while editing.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

#include "platform/Twips.h"
#include "platform/db/DataControl.h"
#include "records/ToolbarCommands.h"
#include "platform/widgets/KeyedToolbar.h"
#include "platform/widgets/StatusPanels.h"
#include "records/ToolbarCommands.h"
#include "support/MainWindowHarness.h"

using namespace kestrine;

namespace {

using fixture::fields;
using fixture::table;

// The result of button(key) is used without a check, so pass only a key that the toolbar holds.
bool toolbarEnabled(MainWindowHarness& h, const QString& key)
{
    return h.ui().toolbar->button(key)->isEnabled();
}

// What a user can see of the window, to tell that a click changed nothing.
QStringList snapshot(MainWindowHarness& h)
{
    // Everything is turned into text, numbers and flags included, so that one QStringList
    // comparison covers the whole window and a failing QCOMPARE points at the first entry that
    // differs.
    MainForm& ui = h.ui();
    QStringList seen;
    for (int panel = 1; panel <= 3; ++panel)
        seen << h.ui().status->panelText(panel);
    seen << ui.txtWebName->text() << ui.txtLogEncrypted->text() << QString::number(h.window->height())
         << QString::number(h.window->pos().y()) << QString::number(h.window->toolbarCommands().viewSize())
         << QString::number(ui.cmbUsers->isVisible()) << QString::number(h.window->isVisible());
    // Buttons are numbered from 1, hence the loop's bounds. Each entry carries its key, as in
    // "Min=1" for an enabled Min, so a difference names the button it belongs to.
    KeyedToolbar& bar = *h.ui().toolbar;
    for (int i = 1; i <= bar.buttonCount(); ++i)
        seen << bar.keyAt(i) + QLatin1Char('=') + QString::number(bar.button(i)->isEnabled());
    // The menu items are taken apart from the toolbar buttons because the two are not switched
    // together: moving with the toolbar leaves these four as they were.
    for (QAction* item : {ui.mnuBOF, ui.mnuPreviousRecord, ui.mnuNextRecord, ui.mnuEOF})
        seen << item->objectName() + QLatin1Char('=') + QString::number(item->isEnabled());
    return seen;
}

// The part of a widget that its window shows: its rectangle cut by every parent's, in the
// window's coordinates.
QRect shownPart(const QWidget* w)
{
    // Starts from the whole widget and cuts it down parent by parent. A widget 40 pixels high at y
    // 90 in a parent 100 pixels high comes out 10 high; one wholly outside a parent comes out
    // empty. Hidden widgets are not told apart here, so the caller has to skip them.
    QRect shown(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    // The walk stops before the window itself, so the window's own rectangle does not cut the
    // result.
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        shown &= QRect(p->mapTo(p->window(), QPoint(0, 0)), p->size());
    return shown;
}

}  // namespace

// Qt Test runs each slot once for every row its _data twin adds, or once if it has no twin. The
// test slots build a MainWindowHarness of their own and write the database before starting the
// window, so a row begins with a fresh window whatever the row before it clicked.
class TestToolbar : public QObject {
    Q_OBJECT

private slots:
    // Some rows close the main window while others still have to run. By default Qt quits the
    // application when its last window closes, so that is turned off before the first row.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void compactAndFullView_data();
    void compactAndFullView();
    void nothingHalfVisible_data();
    void nothingHalfVisible();
    void tabReachesOnlyWhatIsShown_data();
    void tabReachesOnlyWhatIsShown();
    void fullViewMovesIntoScreen_data();
    void fullViewMovesIntoScreen();
    void keysOutsideTheListDoNothing_data();
    void keysOutsideTheListDoNothing();
    void movingPastTheEnd_data();
    void movingPastTheEnd();
    void exitWhileEditing_data();
    void exitWhileEditing();
    void everyKeyHasItsImage();
};

// Heights are in twips. View size 1 goes with the compact height 2760 and 2 with the full height
// 5625, and the same digit is expected in WinSize after the exit.
void TestToolbar::compactAndFullView_data()
{
    QTest::addColumn<QString>("storedWinSize");  // empty: a first start
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("viewSize");
    QTest::addColumn<bool>("minEnabled");
    QTest::addColumn<QString>("writtenAtExit");
    QTest::newRow("Min") << QString() << QStringList {QStringLiteral("Min")} << 2760.0 << 1 << false
                         << QStringLiteral("1");
    QTest::newRow("Min, then Max") << QString() << QStringList {QStringLiteral("Min"), QStringLiteral("Max")}
                                   << 5625.0 << 2 << true << QStringLiteral("2");
    QTest::newRow("started compact, Max") << QStringLiteral("1") << QStringList {QStringLiteral("Max")}
                                          << 5625.0 << 2 << true << QStringLiteral("2");
    // The first Min lands on a disabled button and must be ignored. Max then opens the full view,
    // and only the last Min makes the window compact again, so the row ends at 2760 twips and "1".
    QTest::newRow("started compact: Min is disabled until Max")
        << QStringLiteral("1")
        << QStringList {QStringLiteral("Min"), QStringLiteral("Max"), QStringLiteral("Min")} << 2760.0 << 1
        << false << QStringLiteral("1");
}

void TestToolbar::compactAndFullView()
{
    QFETCH(QString, storedWinSize);
    QFETCH(QStringList, clicks);
    QFETCH(double, height);
    QFETCH(int, viewSize);
    QFETCH(bool, minEnabled);
    QFETCH(QString, writtenAtExit);
    MainWindowHarness h;
    // An empty value is not stored at all, which leaves the settings as on a first start. A value
    // has to be stored before the window starts, because the buttons are checked for it right
    // afterwards.
    if (!storedWinSize.isEmpty())
        h.settings.store(kSettings, QStringLiteral("WinSize"), storedWinSize);
    h.writeDatabase(fixture::twelve());
    startActive(h);
    // Exactly one of Min and Max is enabled: the one that leads to the other view. The same pair
    // is checked again after the clicks.
    const bool startedCompact = storedWinSize == QLatin1String("1");
    QCOMPARE(toolbarEnabled(h, QStringLiteral("Min")), !startedCompact);
    QCOMPARE(toolbarEnabled(h, QStringLiteral("Max")), startedCompact);

    for (const QString& key : clicks)
        clickToolbar(h, key);

    // The pixel count depends on the screen, so the expected height is converted for the screen
    // the window is on. At 96 dpi, with 1440 twips to the inch, 2760 twips are 184 pixels and 5625
    // are 375.
    QCOMPARE(h.window->height(), twipsToPixels(height, h.window->screen()));
    QCOMPARE(int(h.window->toolbarCommands().viewSize()), viewSize);
    QCOMPARE(toolbarEnabled(h, QStringLiteral("Min")), minEnabled);
    QCOMPARE(toolbarEnabled(h, QStringLiteral("Max")), !minEnabled);
    QVERIFY(h.prompts.records.isEmpty());

    // WinSize is read back only after close(), since it is the exit that has to write it.
    h.window->close();
    QCOMPARE(h.settings.stored(kSettings, QStringLiteral("WinSize")).toString(), writtenAtExit);
}

// Editing must not change how many rows are in sight: four in the compact view and eight in the
// full one, with or without it.
void TestToolbar::nothingHalfVisible_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("rowsShown");  // the grid rows wholly shown
    QTest::newRow("compact") << QStringList {QStringLiteral("Min")} << 4;
    QTest::newRow("compact, editing") << QStringList {QStringLiteral("Min"), QStringLiteral("editrecord")} << 4;
    QTest::newRow("compact, then full") << QStringList {QStringLiteral("Min"), QStringLiteral("Max")} << 8;
    QTest::newRow("full, editing") << QStringList {QStringLiteral("editrecord")} << 8;
}

void TestToolbar::nothingHalfVisible()
{
    QFETCH(QStringList, clicks);
    QFETCH(int, rowsShown);
    MainWindowHarness h;
    h.writeDatabase(fixture::twelve());
    startActive(h);
    for (const QString& key : clicks)
        clickToolbar(h, key);
    // Lets the event loop run, so that pending layout and show events are done before any geometry
    // is read.
    QTest::qWait(20);

    QWidget* page = h.window->findChild<QWidget*>(QStringLiteral("recordPage"));
    auto* grid = qobject_cast<QGridLayout*>(page->layout());
    QVERIFY(grid);
    QStringList shown;
    for (int i = 0; i < grid->count(); ++i) {
        // Grid items without a widget, such as spacers, have no rectangle to check. isHidden() is
        // true for a widget hidden on purpose but not for one merely cut off by a parent, and the
        // cut-off ones are just what this test has to look at.
        QWidget* w = grid->itemAt(i)->widget();
        if (!w || w->isHidden())
            continue;
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        const QRect whole(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        const QRect part = shownPart(w);
        // A widget may be entirely in sight or entirely out of it. Anything between the two fails,
        // and the message gives its name and both heights.
        QVERIFY2(part.isEmpty() || part == whole,
                 qPrintable(QStringLiteral("%1 shows %2 of its %3 pixels high")
                                .arg(w->objectName())
                                .arg(part.height())
                                .arg(whole.height())));
        // Rows count from 0, so row + rowSpan is the number of rows needed to show the widget.
        // With four rows shown, a widget in row 3 spanning one row needs 4 and must be visible;
        // spanning two rows it needs 5 and must be out of sight.
        QCOMPARE(!part.isEmpty(), row + rowSpan <= rowsShown);
        if (!part.isEmpty())
            shown << w->objectName();
    }
    // Keeps the test from passing on an empty loop: at least this box must have been found and
    // seen.
    QVERIFY(shown.contains(QStringLiteral("txtWebName")));
}

void TestToolbar::tabReachesOnlyWhatIsShown_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("reached");  // among the controls Tab must reach
    QTest::addColumn<QStringList>("passed");  // and those it must pass by
    // Controls from the rows that the compact view leaves out. They are what Tab must pass by in
    // the compact rows and what it must reach once the full view is back.
    const QStringList lower {QStringLiteral("txtWebSiteAdd"), QStringLiteral("cmdCopyWebAdd"),
                             QStringLiteral("txtTypeSite"), QStringLiteral("txtComments"),
                             QStringLiteral("firstButton")};
    QTest::newRow("compact") << QStringList {QStringLiteral("Min")}
                             << QStringList {QStringLiteral("txtWebName"), QStringLiteral("cmdCopyName")}
                             << lower;
    QTest::newRow("compact, editing")
        << QStringList {QStringLiteral("Min"), QStringLiteral("editrecord")}
        << QStringList {QStringLiteral("txtWebName"), QStringLiteral("txtLogEnter"), QStringLiteral("Text1")}
        << lower;
    // + binds tighter than <<, so txtWebName and the lower controls go into the "reached" column
    // as one list, and the empty list after them fills "passed".
    QTest::newRow("compact, then full")
        << QStringList {QStringLiteral("Min"), QStringLiteral("Max")}
        << QStringList {QStringLiteral("txtWebName")} + lower << QStringList {};
}

// Tab walks the boxes and buttons the window shows; the rows the compact view leaves out of
// sight take no focus, and take it again in the full view.
void TestToolbar::tabReachesOnlyWhatIsShown()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, reached);
    QFETCH(QStringList, passed);
    MainWindowHarness h;
    h.writeDatabase(fixture::twelve());
    startActive(h);
    h.ui().txtComments->setFocus(Qt::TabFocusReason);  // the focus leaves a row that goes
    for (const QString& key : clicks)
        clickToolbar(h, key);
    QTest::qWait(20);
    // True only for a widget that is wholly in sight; no widget at all counts as out of sight.
    const auto inSight = [](QWidget* w) {
        return w && shownPart(w) == QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    };
    // The focus was put on txtComments before the clicks. In the compact rows that box goes out of
    // sight, so by now the focus must have moved to something the user can see.
    QVERIFY2(inSight(QApplication::focusWidget()), qPrintable(QApplication::focusWidget()->objectName()));

    // The walk starts from a box that is in sight in both views.
    QWidget* start = h.ui().txtWebName;
    start->setFocus(Qt::TabFocusReason);
    QStringList walked;
    // The loop normally ends when Tab comes back to the starting box. The limit of 60 presses
    // stops it if the focus circles without ever getting there.
    for (int i = 0; i < 60; ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        QVERIFY2(inSight(focus),
                 qPrintable(QStringLiteral("Tab reached %1, out of sight").arg(focus->objectName())));
        // The name is added before the test for the start, so txtWebName itself gets into the list
        // when the round closes. The "reached" lists rely on that.
        walked << focus->objectName();
        if (focus == start)
            break;
    }
    for (const QString& name : reached)
        QVERIFY2(walked.contains(name), qPrintable(name + QStringLiteral(" not reached: ") + walked.join(' ')));
    for (const QString& name : passed)
        QVERIFY2(!walked.contains(name), qPrintable(name));
}

void TestToolbar::fullViewMovesIntoScreen_data()
{
    QTest::addColumn<double>("belowScreen");  // twips the full window's bottom would reach below
    QTest::newRow("bottom would be 1000 twips below the screen") << 1000.0;
    QTest::newRow("bottom on the screen's bottom edge: stays") << 0.0;
    QTest::newRow("bottom 600 twips above the screen's bottom: stays") << -600.0;
}

void TestToolbar::fullViewMovesIntoScreen()
{
    QFETCH(double, belowScreen);
    MainWindowHarness h;
    h.writeDatabase(fixture::twelve());
    startActive(h);
    QWidget* w = h.window.get();
    const double screen = screenHeightTwips(w->screen());
    const double step = twipsPerPixel(w->screen());
    // Made compact first, so that Max has a window to enlarge and the position set below is that
    // of the small window.
    clickToolbar(h, QStringLiteral("Min"));
    // The bottom edge is the frame's: its title bar and borders count.
    const double frame = windowOuterHeight(w) - windowHeight(w);
    // Solves for the top that puts the full window's bottom, frame included, belowScreen twips
    // under the screen's edge: top + frame + kFullHeight = screen + belowScreen. A negative value
    // leaves a gap above the edge.
    setWindowTop(w, screen - ToolbarCommands::kFullHeight - frame + belowScreen);
    // Read back instead of reusing the number just set, because windows sit on whole pixels and
    // the real position can differ a little from the twips asked for.
    const double before = windowTop(w);

    clickToolbar(h, QStringLiteral("Max"));

    QCOMPARE(w->height(), twipsToPixels(ToolbarCommands::kFullHeight, w->screen()));
    const double top = windowTop(w);
    const double bottom = top + windowOuterHeight(w);
    // A bottom exactly on the edge still counts as on the screen, so for 0 as well as for -600 the
    // window must not move at all.
    if (belowScreen <= 0) {
        QCOMPARE(top, before);
        return;
    }
    // Moved up in steps of 500 twips, and no step more than it took to clear the screen's bottom.
    QVERIFY2(bottom < screen, qPrintable(QStringLiteral("bottom %1, screen %2").arg(bottom).arg(screen)));
    // From 1000 twips below, two steps bring the bottom onto the edge, which the check above does
    // not accept, and a third leaves it 500 above. That is the furthest allowed, with two pixels
    // of slack for rounding.
    QVERIFY2(bottom >= screen - 500 - 2 * step, qPrintable(QStringLiteral("bottom %1").arg(bottom)));
    QVERIFY(top < before);
}

void TestToolbar::keysOutsideTheListDoNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("onToolbar");  // a button to click, or only a key to dispatch
    for (const char* sep : {"sep1", "sep2", "sep3a", "sep4a", "sep4", "sep3", "sep5", "sep6", "sep7", "sep8"})
        QTest::newRow(sep) << QString::fromLatin1(sep) << true;
    // Keys are compared exactly, letter case included.
    for (const char* near : {"min", "MAX", "next", "eof", "Save", "Close", "NewRecord"})
        QTest::newRow(near) << QString::fromLatin1(near) << false;
}

void TestToolbar::keysOutsideTheListDoNothing()
{
    QFETCH(QString, key);
    QFETCH(bool, onToolbar);
    MainWindowHarness h;
    h.settings.store(kUsers, userSlotKey(0), QStringLiteral("Ann"));
    h.writeDatabase(fixture::twelve());
    startActive(h);
    const QList<QVariantList> rows = table(h.rows());
    // Moves off the first record through the menu. A key mistaken for BOF or Previous would then
    // change the record on show, which it could not do from the first record.
    h.ui().mnuNextRecord->trigger();
    const QStringList before = snapshot(h);
    h.prompts.clear();

    if (onToolbar) {
        // A spacer must exist and be visible, or the click on it would prove nothing.
        QWidget* gap = toolbarWidget(h, key);
        QVERIFY(gap);
        QVERIFY(gap->isVisible());
        QTest::mouseClick(gap, Qt::LeftButton);
    }
    // Sent for both kinds of row, so the handler is sure to receive the key even if a click on a
    // spacer emits nothing.
    emit h.ui().toolbar->buttonClicked(key);  // as a click would

    // Three things must stay as they were: what the window shows, the list of prompts, and the
    // rows in the database.
    QCOMPARE(snapshot(h), before);
    QVERIFY(h.prompts.records.isEmpty());
    QCOMPARE(table(h.rows()), rows);
}

// Amazon is the first of the twelve records and Kite Store the last. The two button lists apply
// only after the second press, when the end record is back on show.
void TestToolbar::movingPastTheEnd_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("endSite");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("disabledAtTheEnd");
    QTest::addColumn<QStringList>("enabledAtTheEnd");
    QTest::newRow("Next") << QStringLiteral("Next") << QStringLiteral("Kite Store")
                          << QStringLiteral("Last Record in Database")
                          << QStringList {QStringLiteral("Next"), QStringLiteral("EOF")}
                          << QStringList {QStringLiteral("BOF"), QStringLiteral("Previous")};
    QTest::newRow("Previous") << QStringLiteral("Previous") << QStringLiteral("Amazon")
                              << QStringLiteral("Beginning of Database")
                              << QStringList {QStringLiteral("BOF"), QStringLiteral("Previous")}
                              << QStringList {QStringLiteral("Next"), QStringLiteral("EOF")};
}

void TestToolbar::movingPastTheEnd()
{
    QFETCH(QString, key);
    QFETCH(QString, endSite);
    QFETCH(QString, message);
    QFETCH(QStringList, disabledAtTheEnd);
    QFETCH(QStringList, enabledAtTheEnd);
    MainWindowHarness h;
    h.writeDatabase(fixture::twelve());
    startActive(h);
    MainForm& ui = h.ui();
    // Onto the end record with the navigator, which leaves the toolbar alone; "Previous" starts
    // disabled, so one toolbar "Next" first enables it.
    if (key == QLatin1String("Next")) {
        QTest::mouseClick(ui.Data1->lastButton(), Qt::LeftButton);
    } else {
        clickToolbar(h, QStringLiteral("Next"));
        QTest::mouseClick(ui.Data1->firstButton(), Qt::LeftButton);
    }
    QCOMPARE(ui.txtWebName->text(), endSite);
    // The button must still be enabled on the end record, as a click on a disabled one would do
    // nothing and the rest of the test would be empty.
    QVERIFY(toolbarEnabled(h, key));
    QList<bool> menuBefore;
    for (QAction* item : {ui.mnuBOF, ui.mnuPreviousRecord, ui.mnuNextRecord, ui.mnuEOF})
        menuBefore << item->isEnabled();
    h.prompts.clear();

    // The first press moves off the end: no record on show, nothing said.
    clickToolbar(h, key);
    // The panel goes on giving the full count although no record is current; the two empty boxes
    // are what shows that.
    QCOMPARE(h.ui().status->panelText(1), QStringLiteral("Number of records:  12"));
    QCOMPARE(ui.txtWebName->text(), QString());
    QCOMPARE(ui.txtLogEncrypted->text(), QString());
    QVERIFY(h.prompts.records.isEmpty());
    // The button stays enabled past the end, which is what lets the second press arrive.
    QVERIFY(toolbarEnabled(h, key));

    // The second says so and goes back to the end record.
    clickToolbar(h, key);
    QCOMPARE(h.prompts.records.size(), 1);
    const MessageRequest& shown = h.prompts.lastMessage();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.title, QStringLiteral("Kestrine"));
    QCOMPARE(shown.icon, Icon::Information);
    QCOMPARE(shown.buttons, Buttons::Ok);
    QCOMPARE(ui.txtWebName->text(), endSite);
    for (const QString& k : disabledAtTheEnd)
        QVERIFY2(!toolbarEnabled(h, k), qPrintable(k));
    for (const QString& k : enabledAtTheEnd)
        QVERIFY2(toolbarEnabled(h, k), qPrintable(k));
    QList<bool> menuAfter;
    for (QAction* item : {ui.mnuBOF, ui.mnuPreviousRecord, ui.mnuNextRecord, ui.mnuEOF})
        menuAfter << item->isEnabled();
    // Compared with the state from before both presses: the toolbar buttons have changed by now,
    // the menu items must not have.
    QCOMPARE(menuAfter, menuBefore);
}

void TestToolbar::exitWhileEditing_data()
{
    QTest::addColumn<bool>("editing");
    QTest::newRow("browsing, File > Exit") << false;
    QTest::newRow("editing, toolbar close") << true;
}

void TestToolbar::exitWhileEditing()
{
    QFETCH(bool, editing);
    MainWindowHarness h;
    h.writeDatabase(fixture::twelve());
    startActive(h);
    MainForm& ui = h.ui();
    const QList<QVariantList> rows = table(h.rows());
    // A choice that only the exit writes, to see that the exit ran.
    ui.mnuAutoGenerateOnNew->trigger();
    // Triggering the menu item leaves the stored value at "1". It becomes "False" only on the way
    // out, so the check further down cannot pass unless the exit code ran.
    QCOMPARE(h.settings.stored(kSettings, QStringLiteral("AutoGenPass")).toString(), QStringLiteral("1"));

    if (editing) {
        clickToolbar(h, QStringLiteral("editrecord"));
        QVERIFY(ui.cmbUsers->isVisible());
        // The File menu is disabled while editing, so this row leaves by the toolbar's close
        // button instead of File > Exit.
        QVERIFY(!ui.mnufile->isEnabled());
        clickToolbar(h, QStringLiteral("close"));
    } else {
        ui.mnuExit->trigger();
    }

    QVERIFY(!h.window->isVisible());
    QCOMPARE(h.settings.stored(kSettings, QStringLiteral("AutoGenPass")).toString(), QStringLiteral("False"));
    // The view was never changed, so the exit writes the full view's "2".
    QCOMPARE(h.settings.stored(kSettings, QStringLiteral("WinSize")).toString(), QStringLiteral("2"));
    QCOMPARE(table(h.rows()), rows);
    QVERIFY(h.prompts.records.isEmpty());
}

// The macro creates the test object and runs its slots. everyKeyHasItsImage can be defined below
// it because the class already declares it.
QTEST_MAIN(TestToolbar)
// Each of the 24 buttons shows a 16 by 16 picture; a spacer's shows nothing, every other one
// shows its drawing.
void TestToolbar::everyKeyHasItsImage()
{
    MainWindowHarness h;
    h.writeDatabase(fixture::twelve());
    h.start();
    KeyedToolbar& bar = *h.ui().toolbar;
    QCOMPARE(bar.buttonCount(), 24);
    for (int i = 1; i <= bar.buttonCount(); ++i) {
        const QString key = bar.keyAt(i);
        // QIcon may return a smaller pixmap than the size asked for, so the size is compared
        // before the loops read pixels at fixed coordinates.
        const QImage image = bar.button(i)->icon().pixmap(QSize(16, 16)).toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        // One pixel that is not fully transparent is enough to count as drawn, and both loops stop
        // at the first.
        bool drawn = false;
        for (int y = 0; y < 16 && !drawn; ++y)
            for (int x = 0; x < 16 && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) != 0;
        // Works as an exclusive or: a key beginning with "sep" must have no visible pixel, any
        // other key must have at least one.
        QVERIFY2(drawn != key.startsWith(QLatin1String("sep")), qPrintable(key));
    }
}

#include "tst_toolbar.moc"
