// Text conversions, the common error report, Pause and the always-on-top switch.
#include <QElapsedTimer>
#include <QWidget>
#include <QtTest>
#include <limits>

#include "platform/Errors.h"
#include "platform/MainWindowStacking.h"
#include "platform/Pause.h"
#include "platform/TextConvert.h"
#include "platform/Twips.h"
#include "platform/WindowStacking.h"
#include "support/ScriptedPrompts.h"

using namespace kestrine;

// Checks the small platform helpers that turn text into values, report errors, wait, and keep
// windows on top. The conversions are pure functions driven by tables, and the error tests throw
// AppError into the trap functions and read what ScriptedPrompts recorded. The waiting and
// stacking tests need the real event loop and real widgets. The tests share no state, so each can
// run alone.
class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void textToBoolean_data()
    {
        QTest::addColumn<QString>("text");
        // A converted value is 0 or 1 as an int, so -1 is free to mean that nothing came back.
        QTest::addColumn<int>("expected");  // -1: does not convert
        QTest::newRow("True") << "True" << 1;
        QTest::newRow("false any case") << "fAlSe" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("minus one") << "-1" << 1;
        // Anything other than zero is true, and the fraction is not rounded first: as a small
        // integer, the same 0.5 becomes 0.
        QTest::newRow("fraction") << "0.5" << 1;
        QTest::newRow("yes") << "yes" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void textToBoolean()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        // The namespace has to be written out, as the test slot of the same name hides the
        // function inside the class.
        const auto value = kestrine::textToBoolean(text);
        QCOMPARE(value.has_value() ? int(*value) : -1, expected);
    }

    void textToSmallInt_data()
    {
        QTest::addColumn<QString>("text");
        // The mark lies outside the 16-bit range, so it cannot be mistaken for a result; -1 would
        // be a valid number here.
        QTest::addColumn<int>("expected");  // 99999: does not convert
        QTest::newRow("whole") << "14" << 14;
        // Exact halves go to the even neighbour: 0.5 to 0, 3.5 to 4 and -2.5 to -2. Ordinary
        // rounding away from zero would give 1, 4 and -3, so the first and third rows tell the two
        // rules apart.
        QTest::newRow("half down to even") << "0.5" << 0;
        QTest::newRow("half up to even") << "3.5" << 4;
        QTest::newRow("negative half") << "-2.5" << -2;
        QTest::newRow("nearest") << "2.6" << 3;
        QTest::newRow("max") << "32767" << 32767;
        QTest::newRow("overflow") << "32768" << 99999;
        QTest::newRow("letters") << "abc" << 99999;
    }
    void textToSmallInt()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const auto value = kestrine::textToSmallInt(text);
        QCOMPARE(value.has_value() ? int(*value) : 99999, expected);
    }

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");  // empty: the overflow error
        QTest::newRow("whole") << 4200.0 << "4200";
        QTest::newRow("negative whole") << -100000.0 << "-100000";
        QTest::newRow("fraction") << 1234.5 << "1234.5";
        QTest::newRow("single precision") << 0.1 << "0.1";
        // The value passes through single precision, where neighbours of this size are 2^39 apart;
        // the one nearest to 9.2e18 is 9200000267938955264, and its digits are printed in full.
        QTest::newRow("largest whole that fits") << 9.2e18 << "9200000267938955264";
        // The limit for whole numbers is 2^63, about 9.22e18, so this fails although single
        // precision could hold it. The rows for 1e38 and -1e19 fail for the same reason.
        QTest::newRow("past 64 bits") << 9.3e18 << "";
        QTest::newRow("1e38") << 1e38 << "";
        QTest::newRow("below -2^63") << -1e19 << "";
        QTest::newRow("past single range") << 1e300 << "";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        // An empty expectation selects the error path below, where returning normally is the
        // failure.
        if (!expected.isEmpty()) {
            QCOMPARE(kestrine::numberText(value), expected);
            return;
        }
        try {
            kestrine::numberText(value);
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number, int(ErrOverflow));
        }
    }

    void shortDateRoundTripsWithFourDigitYear()
    {
        const QDate date(2026, 12, 31);
        // Checked apart from the round trip, because a two-digit year could also read back as 2026
        // and hide the loss.
        QVERIFY(toShortDate(date).contains(QStringLiteral("2026")));
        QCOMPARE(fromShortDate(toShortDate(date)), date);
        // A day and month that are both below 13 and differ, so swapped fields or missing leading
        // zeros would show.
        QCOMPARE(toDisplayDate(QDate(2027, 1, 5)), QStringLiteral("01/05/2027"));
    }

    void datesReadInFourOrTwoDigitYears_data()
    {
        QTest::addColumn<QString>("format");  // the user's short date format, four-digit year
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");  // invalid: not a date
        QTest::newRow("US, four digits") << "M/d/yyyy"
                                         << "3/1/2026" << QDate(2026, 3, 1);
        QTest::newRow("US, leading zeros") << "M/d/yyyy"
                                           << "03/01/2026" << QDate(2026, 3, 1);
        QTest::newRow("US, older two digits") << "M/d/yyyy"
                                              << "3/1/26" << QDate(2026, 3, 1);
        QTest::newRow("US, 99 is 1999") << "M/d/yyyy"
                                        << "12/31/99" << QDate(1999, 12, 31);
        // Only a leap year accepts this date. 1900 was not one, so the century has to be settled
        // before the day is checked.
        QTest::newRow("US, 29 February 2000") << "M/d/yyyy"
                                              << "2/29/00" << QDate(2000, 2, 29);
        // The reference day is in 2026, and two-digit years fall between 1946 and 2045: 45 is 19
        // years ahead and stays in this century, while 46 in the next row would be 20 ahead and
        // goes back to 1946.
        QTest::newRow("19 years ahead") << "M/d/yyyy"
                                        << "1/1/45" << QDate(2045, 1, 1);
        QTest::newRow("80 years back") << "M/d/yyyy"
                                       << "1/1/46" << QDate(1946, 1, 1);
        QTest::newRow("German, two digits") << "dd.MM.yyyy"
                                            << "01.03.26" << QDate(2026, 3, 1);
        QTest::newRow("Swedish, two digits") << "yyyy-MM-dd"
                                             << "26-03-01" << QDate(2026, 3, 1);
        QTest::newRow("month name, two digits") << "d MMM yyyy"
                                                << "1 Mar 26" << QDate(2026, 3, 1);
        QTest::newRow("quoted text") << "d 'de' MMMM 'de' yyyy"
                                     << "1 de March de 26" << QDate(2026, 3, 1);
        // The ISO form is read even though the user's format is a different one.
        QTest::newRow("ISO form") << "M/d/yyyy"
                                  << "2026-03-01" << QDate(2026, 3, 1);
        QTest::newRow("30 February") << "M/d/yyyy"
                                     << "2/30/26" << QDate();
        QTest::newRow("month 13") << "M/d/yyyy"
                                  << "13/1/26" << QDate();
        // Text in another order than the format's is refused rather than guessed at, since 3/1
        // could be either of two days.
        QTest::newRow("other order") << "dd.MM.yyyy"
                                     << "3/1/26" << QDate();
        QTest::newRow("a word") << "M/d/yyyy"
                                << "someday" << QDate();
        QTest::newRow("empty") << "M/d/yyyy"
                               << "" << QDate();
    }
    void datesReadInFourOrTwoDigitYears()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // The reference day is fixed, so the century chosen for a two-digit year does not shift as
        // real time passes.
        const auto date = fromDateText(text, format, QDate(2026, 6, 15));
        // No result is turned into an invalid QDate, which equals the invalid date in the refusing
        // rows.
        QCOMPARE(date.value_or(QDate()), expected);
    }

    void shortDateReadsTheOlderTwoDigitForm()
    {
        // Whatever the user's format, the same date written with a two-digit year reads back.
        QString twoDigit = shortDateFormat();
        twoDigit.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
        const QDate date(2000, 2, 29);
        QCOMPARE(fromShortDate(date.toString(twoDigit), QDate(2026, 6, 15)), date);
    }

    void commonReport_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        // A positive number gets a space where a negative one has its minus, hence three spaces
        // before 5 and two before -2147.
        QTest::newRow("positive") << 5 << "Error #   5 was generated by Kestrine\rInvalid procedure call or argument";
        QTest::newRow("negative")
            << -2147 << "Error #  -2147 was generated by Kestrine\rInvalid procedure call or argument";
    }
    void commonReport()
    {
        QFETCH(int, number);
        QFETCH(QString, expected);
        ScriptedPrompts prompts;
        // The reporter must follow this variable rather than a copy of its first value: it is
        // switched on below, after the reporter was made, and the next trap is expected to show
        // its message.
        bool on = false;
        ErrorReporter reporter(prompts, on);
        const auto failing = [&] {
            throw AppError(number, QStringLiteral("Kestrine"),
                           QStringLiteral("Invalid procedure call or argument"),
                           QStringLiteral("Kestrine.hlp"), 7);
        };
        // False means that the action failed; it is returned whether or not a message was shown.
        QVERIFY(!trapCommon(reporter, failing));
        QVERIFY(prompts.records.isEmpty());  // messages off: nothing shown
        QVERIFY(!trapAlwaysShow(reporter, failing));
        on = true;
        QVERIFY(!trapCommon(reporter, failing));
        // Two messages from three failures: one from trapAlwaysShow while messages were off, one
        // from trapCommon after they were turned on.
        QCOMPARE(prompts.messageTexts(), QStringList({expected, expected}));
        const MessageRequest& box = prompts.lastMessage();
        QCOMPARE(box.title, QStringLiteral("Error "));
        QCOMPARE(box.icon, Icon::None);
        QCOMPARE(box.buttons, Buttons::Ok);
        QCOMPARE(box.helpFile, QStringLiteral("Kestrine.hlp"));
        QCOMPARE(box.helpContext, 7);
    }

    void ignoreErrorsRunsEveryStep()
    {
        QStringList ran;
        // The middle step throws, and the third must still run: each step is guarded by itself,
        // not the list as a whole.
        ignoreErrors({[&] { ran << "1"; }, [&] { throw AppError(5, "x", "y"); }, [&] { ran << "3"; }});
        QCOMPARE(ran, QStringList({"1", "3"}));
    }

    void pauseWaitsWhileTimersFire()
    {
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(50);
        QElapsedTimer clock;
        clock.start();
        Pause(1);
        const qint64 elapsed = clock.elapsed();
        // The lower bound leaves 10 ms for timer rounding, the upper one allows for a busy
        // machine.
        QVERIFY2(elapsed >= 990 && elapsed < 3000, qPrintable(QString::number(elapsed)));
        // One second at 50 ms has room for about 20 ticks. Asking for 5 proves that events are
        // handled during the wait without depending on exact timing; a plain sleep would give
        // none.
        QVERIFY(ticks >= 5);
        clock.restart();
        Pause(0);
        QVERIFY(clock.elapsed() < 100);
    }

    void twipsAt96Dpi()
    {
        // Expected values come from twipsPerPixel() instead of a fixed number. With 15 twips a
        // pixel, 8475 twips are 565 pixels.
        QCOMPARE(twipsToPixels(8475, nullptr), qRound(8475 / twipsPerPixel()));
        QCOMPARE(pixelsToTwips(100), 100 * twipsPerPixel());
    }

    void setTopmostKeepsTheWindowInPlace()
    {
        QWidget w;
        w.setGeometry(100, 120, 300, 200);
        w.show();
        // The native window has to be up first: windowHandle() is used below, and the geometry
        // taken as the reference must be that of the shown window.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect before = w.geometry();
        SetTopmost(&w, HWND_TOPMOST);
        QVERIFY(isTopmost(&w));
        // Changing a widget's window flags in Qt hides it, so a switch made that way has to show
        // it again and keep its place. The flag is also read from the native window handle, not
        // just from isTopmost.
        QVERIFY(w.isVisible());
        QVERIFY(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(w.geometry(), before);
        SetTopmost(&w, 0);  // anything else changes nothing
        QVERIFY(isTopmost(&w));
        SetTopmost(&w, HWND_NOTOPMOST);
        QVERIFY(!isTopmost(&w));
        QVERIFY(!w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.isVisible());
    }

    // The main window's place in the band: a window of ours takes it out, its end puts it back
    // once the load or Keep On Top has put it there, and not before.
    void mainWindowStackingFollowsOurWindows()
    {
        QWidget main;
        QWidget ours;
        MainWindowStacking stacking(&main);
        // A close with nothing before it must not raise the window, because it has not been put on
        // top yet.
        stacking.ownWindowCloses();
        QVERIFY(!isTopmost(&main));
        stacking.keepOnTop();
        QVERIFY(isTopmost(&main));
        stacking.ownWindowOpens();
        QVERIFY(!isTopmost(&main));
        stacking.ownWindowCloses();
        QVERIFY(isTopmost(&main));
        {
            // The object takes the window out of the band when it is made and puts it back at the
            // end of the block. It needs a name: an unnamed temporary would be gone before the
            // check.
            const MainWindowStacking::WhileOwnWindowOpen away(stacking);
            QVERIFY(!isTopmost(&main));
        }
        QVERIFY(isTopmost(&main));
        stacking.keepAbove(&ours);
        QVERIFY(isTopmost(&ours));
        // Asking from our own window lowers that window alone; the main window stays on top until
        // the question comes from it.
        stacking.explanationAsked(&ours);
        QVERIFY(!isTopmost(&ours));
        QVERIFY(isTopmost(&main));
        stacking.explanationAsked(&main);
        QVERIFY(!isTopmost(&main));
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
