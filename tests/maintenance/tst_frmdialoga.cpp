// The maintenance window as the user meets it: its texts, keys, painted background, the
// error-message switch and its menu, on a real main window with scripted prompts.
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "maintenance/DatabaseMaintenance.h"
#include "maintenance/Grad.h"
#include "maintenance/frmDialogA.h"
#include "platform/Errors.h"
#include "platform/TextConvert.h"
#include "platform/db/DataControl.h"
#include "support/MainWindowHarness.h"
#include "support/PromptTranscript.h"

using namespace kestrine;

namespace {

// Flattens the menu bar into one list, so that a single comparison checks nesting, order and
// access keys together: a File menu holding Exit gives "&File", "- E&xit". The result of
// top->menu() is used unchecked, so a top-level entry without a menu would crash the test here.
QStringList menuTexts(QMenuBar* bar)
{
    QStringList texts;
    for (QAction* top : bar->actions()) {
        texts << top->text();
        for (QAction* item : top->menu()->actions())
            texts << QStringLiteral("- ") + item->text();
    }
    return texts;
}

// Qt's focus chain is a ring, so the walk ends when it comes back to the widget it began with.
// Hidden widgets and those that Tab does not reach are passed over, and the names come out in the
// order the Tab key would visit them.
QStringList tabOrder(QWidget* first)
{
    QStringList names;
    QWidget* w = first;
    do {
        if (w->focusPolicy() & Qt::TabFocus && w->isVisible())
            names << w->objectName();
        w = w->nextInFocusChain();
    } while (w != first);
    return names;
}

// A missing control ends the whole run with its name in the message, so callers may dereference
// the result without a check.
template <typename T>
T* child(QWidget& w, const char* name)
{
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QPushButton* button(QWidget& w, int n)
{
    // The temporary byte array lives until the end of this full expression, so the pointer stays
    // good for the whole lookup.
    return child<QPushButton>(w, QStringLiteral("cmd%1").arg(n).toLatin1().constData());
}
QLabel* label(QWidget& w, const char* name)
{
    return child<QLabel>(w, name);
}
QAction* item(QWidget& w, const char* name)
{
    return child<QAction>(w, name);
}

// Shows the window from a started program and hands it to `act` while it is open.
void withWindow(MainWindowHarness& h, std::function<void(frmDialogA&)> act)
{
    // The action has to be registered before showWindow, which does not come back until the modal
    // window is gone. For the same reason the action must itself bring about the end of the
    // window.
    whenModal<frmDialogA>(std::move(act));
    h.window->maintenance().showWindow();
}

}  // namespace

class TestFrmDialogA : public QObject {
    Q_OBJECT

private slots:
    void loadShowsItsTextsTipsAndTabOrder()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.settings.store(kSettings, QStringLiteral("FirstStartDone"), QStringLiteral("True"));
        // Both settings are stored before h.start(), so that start-up and the window find them.
        // The label is expected to show this date month first, as 03/01/2024.
        h.settings.store(kSettings, QStringLiteral("BackDate"), toShortDate(QDate(2024, 3, 1)));
        h.start();
        QStringList buttons, tips, order, menus;
        QString title, intro, caption, backDate;
        bool cancelIsDefault = false;
        // Values are copied out here and compared after the window has closed: a failing QCOMPARE
        // returns from the function it stands in, which here would be the lambda, ahead of
        // w.close().
        withWindow(h, [&](frmDialogA& w) {
            title = w.windowTitle();
            intro = label(w, "lblOne")->text();
            caption = label(w, "Label1")->text();
            backDate = label(w, "lblBackDate")->text();
            for (QPushButton* b : {button(w, 1), button(w, 2), button(w, 3), button(w, 4), button(w, 5)}) {
                buttons << b->text();
                tips << b->toolTip();
                QVERIFY(b->isEnabled() && b->isVisible());
            }
            cancelIsDefault = button(w, 5)->isDefault();
            // Starting the walk at cmd5 fixes the first name; what the comparison proves is that
            // cmd1 to cmd4 follow in that order, with no other visible tab stop between them.
            order = tabOrder(button(w, 5));
            menus = menuTexts(child<QMenuBar>(w, "menuBar"));
            w.close();
        });
        QCOMPARE(title, QStringLiteral("Database Selection and Maintaince"));
        QCOMPARE(intro, QStringLiteral(
                            "              Kestrine\r\n\r\nDatabase Selection and Maintaince Screen\r\n\r\n"
                            "Please select from one of the choices below.\r\n\r\n\r\n"
                            "See help for instructions prior to Compacting or\r\nRepairing your database."));
        QCOMPARE(caption, QStringLiteral("Database Last Backed-up on:"));
        QCOMPARE(backDate, QStringLiteral("03/01/2024"));
        QCOMPARE(buttons, QStringList({"Different Database", "Compact Database", "Repair Database",
                                       "Backup Database", "Cancel"}));
        QCOMPARE(tips, QStringList({"Opens another database", "Compacts the Database", "Repairs Database",
                                    "Performs Backup of Database", "Cancels and loads Default Database"}));
        QVERIFY(cancelIsDefault);
        QCOMPARE(order, QStringList({"cmd5", "cmd1", "cmd2", "cmd3", "cmd4"}));
        QCOMPARE(menus, QStringList({"&File", "- E&xit", "&Database", "- &Display Default",
                                     "- &Change Default", "&Help", "- &Contents", "- &Maintaince Help"}));
        // The close box chooses nothing: no box, the default database stays as start-up bound it.
        QVERIFY(h.prompts.records.isEmpty());
    }

    void backgroundFadesFromTurquoiseToBlackIn63Bands()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        QList<Grad::Band> bands;
        QImage picture;
        int outerHeightPixels = 0;
        int menuBottom = 0;
        withWindow(h, [&](frmDialogA& w) {
            w.resize(540, 378);
            // The resize has to be processed and painted before bands() is read, or the list would
            // describe the former size.
            QApplication::processEvents();
            bands = w.bands();
            picture = w.grab().toImage();
            outerHeightPixels = w.frameGeometry().height();
            menuBottom = child<QMenuBar>(w, "menuBar")->geometry().bottom();
            w.close();
        });
        QCOMPARE(bands.size(), 63);
        // The band height follows from the outer height, frame included, at 15 units to the pixel.
        // If the frame adds nothing to the 378 pixels, that is 378 * 15 / 63 = 90 units, or 6
        // pixels a band.
        const qint16 h15 = qint16(std::nearbyint(outerHeightPixels * 15.0 / 63));
        for (int i = 0; i < 63; ++i) {
            QCOMPARE(bands[i].top, qint16(i * h15));
            QCOMPARE(bands[i].bottom, qint16((i + 1) * h15));
        }
        const auto colour = [&](int i) { return QColor(bands[i].red, bands[i].green, bands[i].blue); };
        // Red, green and blue each drop by 4 from band to band and stop at 0. Red is 20 - 5 * 4 =
        // 0 in band 5; blue is 211 - 52 * 4 = 3 in band 52 and would be -1 in the next; green is
        // 225 - 56 * 4 = 1 in band 56.
        QCOMPARE(colour(0), QColor(20, 225, 211));
        QCOMPARE(colour(4), QColor(4, 209, 195));
        QCOMPARE(colour(5), QColor(0, 205, 191));  // red reaches 0 with the sixth band
        QVERIFY(bands[52].blue > 0);
        QCOMPARE(bands[53].blue, 0);  // blue with the 54th
        QVERIFY(bands[56].green > 0);
        QCOMPARE(bands[57].green, 0);  // green with the 58th
        QCOMPARE(colour(62), QColor(0, 0, 0));
        // What is on screen, at the right edge where no control covers it.
        const int x = picture.width() - 3;
        const int bandPixels = h15 / 15;
        QCOMPARE(picture.pixelColor(x, menuBottom + 1), QColor(20, 225, 211));
        // Samples the middle of band 31, counted from the first row under the menu bar, to keep
        // clear of rounding at the band edges. With 6-pixel bands that is 31 * 6 + 3 = 189 rows
        // further down, where the colour is (0, 101, 87).
        QCOMPARE(picture.pixelColor(x, menuBottom + 1 + 31 * bandPixels + bandPixels / 2), colour(31));
    }

    void gradientPaintsUpAndStopsAtA16BitOverflow()
    {
        QList<Grad::Band> up;
        int r = 20, g = 225, b = 211;
        Grad::paint(6000, 6300, r, g, b, Grad::Direction::Up, [&](const Grad::Band& band) { up << band; });
        QCOMPARE(up.size(), 63);
        // With 6300 units in 63 bands the step is 100. Painting upwards begins with the lowest
        // band, whose top is 6300 - 100 = 6200, and ends at 0.
        QCOMPARE(up[0].top, qint16(6200));
        QCOMPARE(up[62].top, qint16(0));
        QCOMPARE(up[0].right, qint16(6000));
        QCOMPARE((QList<int> {r, g, b}), (QList<int> {0, 0, 0}));  // the caller's colours are changed

        QList<Grad::Band> down;
        r = 20, g = 225, b = 211;
        int number = 0;
        try {
            Grad::paint(6000, 63 * 600, r, g, b, Grad::Direction::Down,
                        [&](const Grad::Band& band) { down << band; });
        } catch (const AppError& e) {
            number = e.number;
        }
        QCOMPARE(number, int(ErrOverflow));
        QCOMPARE(down.size(), 54);  // 54 * 600 still fits, the next band's bottom does not
        // The colours are lowered after a band has been handed over, so the 54 painted bands count
        // and the failing one does not: green is 225 - 54 * 4 = 9, while red and blue have already
        // stopped at 0.
        QCOMPARE((QList<int> {r, g, b}), (QList<int> {0, 9, 0}));
    }

    void aWindowTooTallForTheBandsReportsTheOverflowWhenMessagesAreOn()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        h.state.ErrorMessagesOn = true;
        int painted = 0;
        withWindow(h, [&](frmDialogA& w) {
            // Cleared just before the resize, so that the transcript holds nothing but what the
            // new height causes.
            h.prompts.clear();
            w.resize(540, 2400);
            QApplication::processEvents();
            painted = int(w.bands().size());
            w.close();
        });
        QCOMPARE(transcript(h.prompts),
                 QStringList({"Error  | Error #   6 was generated by Grad\\rOverflow | Ok NoIcon"}));
        // For an outer height of 2400 pixels the step is 2400 * 15 / 63, rounded to 571. The
        // bottom of the 57th band is 57 * 571 = 32547 and still fits 16 bits; the 58th would need
        // 33118. Bands painted before the overflow stay in the list.
        QCOMPARE(painted, 57);
    }

    void label1SwitchesErrorMessagesAndTheCloseStoresIt()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        withWindow(h, [&](frmDialogA& w) {
            QTest::mouseClick(label(w, "Label1"), Qt::LeftButton);
            QTest::mouseClick(label(w, "Label1"), Qt::LeftButton);
            QTest::mouseClick(label(w, "Label1"), Qt::LeftButton);
            // Three clicks leave the switch on, but the setting must still be absent at this
            // point: the storing belongs to the close.
            QVERIFY(!h.settings.stored(kSettings, QStringLiteral("ShowErrors")).isValid());
            w.close();
        });
        QCOMPARE(transcript(h.prompts),
                 QStringList({"Kestrine | Error Messages are turned on | Ok Information",
                              "Kestrine | Error Messages are turned off | Ok Information",
                              "Kestrine | Error Messages are turned on | Ok Information"}));
        QVERIFY(h.state.ErrorMessagesOn);
        QCOMPARE(h.settings.stored(kSettings, QStringLiteral("ShowErrors")).toString(),
                 QStringLiteral("True"));
    }

    void exitEndsTheProgramWithoutStoringTheSwitch()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        bool ended = false;
        // A valid value to begin with, so that the check for an invalid one below fails if the end
        // handler did not run.
        QVariant storedAtEnd = QStringLiteral("not ended");
        h.window->maintenance().setProgramEnd([&] {
            ended = true;
            storedAtEnd = h.settings.stored(kSettings, QStringLiteral("ShowErrors"));
            // hide() sends no close event, so it lets the modal call return without setting off
            // the storing that a close would do.
            h.window->maintenance().window().hide();  // the test goes on; the program would not
        });
        withWindow(h, [&](frmDialogA& w) {
            QTest::mouseClick(label(w, "Label1"), Qt::LeftButton);
            item(w, "mnuFileExit")->trigger();
        });
        QVERIFY(ended);
        QVERIFY(!storedAtEnd.isValid());
        QVERIFY(!h.settings.stored(kSettings, QStringLiteral("ShowErrors")).isValid());
        QCOMPARE(transcript(h.prompts),
                 QStringList({"Kestrine | Error Messages are turned on | Ok Information"}));
    }

    void escapeAndEnterPressCancelWhichLoadsTheDefault_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }

    void escapeAndEnterPressCancelWhichLoadsTheDefault()
    {
        QFETCH(int, key);
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        const QString other = h.folder.filePath(QStringLiteral("Other.mdb"));
        fixture::write(other, {fixture::clear("Zed", "Zoo", "z", "p")});
        // The default is changed after start-up has bound the first file. Loading the default
        // therefore shows as a change of binding, which it would not if both were the same file.
        h.state.DefaultDatabasePath = other;
        // The key goes to the window, not to a button, and no close() follows: the key press alone
        // has to end the window.
        withWindow(h, [&](frmDialogA& w) { QTest::keyClick(&w, Qt::Key(key)); });
        QCOMPARE(h.ui().Data1->DatabaseName(), other);
        QCOMPARE(h.ui().txtWebName->text(), QStringLiteral("Zoo"));
        QCOMPARE(h.settings.stored(kSettings, QStringLiteral("ShowErrors")).toString(),
                 QStringLiteral("False"));
        QVERIFY(h.prompts.records.isEmpty());
    }

    void menuItemsShowTheDefaultChangeItAndAskForHelp()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        QSignalSpy help(&h.window->maintenance(), &DatabaseMaintenance::helpRequested);
        bool stillOpen = false;
        withWindow(h, [&](frmDialogA& w) {
            item(w, "mnuDisplayDefault")->trigger();
            item(w, "mnuFileContents")->trigger();
            item(w, "mnuFileMaintHelp")->trigger();
            stillOpen = w.isVisible();
            // Boxes take the queued answers in order, information boxes too. Queued any earlier,
            // this Cancel would have gone to the box of Display Default.
            h.prompts.answerNext(Answer::Cancel);  // Change Default's first box
            item(w, "mnuChangeDefault")->trigger();
        });
        QVERIFY(stillOpen);
        QCOMPARE(help.size(), 2);
        QCOMPARE(help[0], (QVariantList {QStringLiteral("Kestrine.hlp"), 15, 0}));
        QCOMPARE(help[1], (QVariantList {QStringLiteral("Kestrine.hlp"), 1, 51}));
        QCOMPARE(transcript(h.prompts),
                 QStringList({"Kestrine | Current Default Database is\\r\\n" + h.dbPath() + " | Ok Information",
                              "Select Database | Please select the Database | OkCancel NoIcon",
                              "No Database Selected | No Database will be loaded. | Ok Critical"}));
    }
};

QTEST_MAIN(TestFrmDialogA)
#include "tst_frmdialoga.moc"
