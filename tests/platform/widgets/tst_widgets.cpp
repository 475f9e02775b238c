// The keyed toolbar, the panelled status bar and the password strength meter, driven as the
// windows drive them.
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "platform/widgets/KeyedToolbar.h"
#include "platform/widgets/StatusPanels.h"
#include "platform/widgets/StrengthMeter.h"
#include "support/ErrorCapture.h"

using kestrine::KeyedToolbar;
using kestrine::StatusPanels;

namespace {

// The main window's 24 positions, spacers included.
const QList<KeyedToolbar::Button> kButtons = {
    {"close", "Exit Program", {}},
    {"sep1", "", {}},
    {"adduser", "Add Users", {}},
    {"sep2", "", {}},
    {"newrecord", "Add New Record", {}},
    {"editrecord", "Edit Current Record", {}},
    {"sep3a", "", {}},
    {"sep4a", "", {}},
    {"deleterecord", "Delete Current Record", {}},
    {"sep4", "", {}},
    {"cancel", "Cancel the Change", {}},
    {"save", "Save Database Changes", {}},
    {"sep3", "", {}},
    {"help", "Open Help", {}},
    {"sep5", "", {}},
    {"sep6", "", {}},
    {"Min", "Reduce Window", {}},
    {"Max", "Normal Size Window", {}},
    {"sep7", "", {}},
    {"sep8", "", {}},
    {"BOF", "Beginning of Records", {}},
    {"Previous", "Previous Record", {}},
    {"Next", "Next Record", {}},
    {"EOF", "Last Record", {}},
};

// Makes a one-colour 16x16 picture, so a single sampled pixel is enough to tell which icon a
// button holds.
QIcon solidIcon(QColor colour)
{
    QPixmap pm(16, 16);
    pm.fill(colour);
    return QIcon(pm);
}

// Renders the icon at the size the buttons use and reads the pixel at (8, 8). With a picture from
// solidIcon that pixel has the fill colour, so it can be compared with a plain qRgb value.
QRgb centrePixel(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().pixel(8, 8);
}

}  // namespace

// Qt Test calls init before each test function, and again before each row of its data, so a row
// starts with a fresh, shown toolbar whatever the row before did to its buttons. The status bar
// and meter tests build their own widgets on the stack and leave the shared toolbar alone.
class TestWidgets : public QObject {
    Q_OBJECT

    KeyedToolbar* bar = nullptr;

    // Goes from key to action to the widget the toolbar made for that action. The key has to
    // exist, since button(key) raises an error for an unknown one instead of returning null.
    QWidget* widgetFor(const QString& key) { return bar->widgetForAction(bar->button(key)); }
    // Gives null for a separator, whose widget is no QToolButton, so callers use it for keys of
    // real buttons.
    QToolButton* toolButton(const QString& key) { return qobject_cast<QToolButton*>(widgetFor(key)); }

private slots:
    void init()
    {
        bar = new KeyedToolbar;
        // kButtons is const and shared by the data functions, so the pictures go into a copy.
        auto buttons = kButtons;
        for (auto& b : buttons)
            b.icon = solidIcon(Qt::gray);  // without a picture a button shows its text
        bar->setButtons(buttons);
        bar->resize(565, bar->sizeHint().height());  // the main window's width
        bar->show();
        // The mouse tests need a window that is really on screen. If this fails, Qt Test does not
        // go on to run the test function for that row.
        QVERIFY(QTest::qWaitForWindowExposed(bar));
    }
    void cleanup()
    {
        // Deletes the toolbar of the row just finished; init will make the next one. The null
        // afterwards keeps the member from pointing at a deleted widget in between.
        delete bar;
        bar = nullptr;
    }

    // Makes one row for each entry of kButtons. List indexes start at 0 and toolbar positions at
    // 1, so entry 0 becomes row "1 close" and entry 23 becomes row "24 EOF".
    void keysAndPositions_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("toolTip");
        for (int i = 0; i < kButtons.size(); ++i)
            QTest::addRow("%d %s", i + 1, qPrintable(kButtons[i].key))
                << i + 1 << kButtons[i].key << kButtons[i].toolTip;
    }
    // Checks that the lookups agree with each other: key and position must lead to the same action
    // object, and keyAt and indexOf must be inverse to one another.
    void keysAndPositions()
    {
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QString, toolTip);
        QVERIFY(bar->button(index));
        QCOMPARE(bar->button(key), bar->button(index));
        QCOMPARE(bar->keyAt(index), key);
        QCOMPARE(bar->indexOf(key), index);
        // Spacers have no tip in the table, so the tip is compared for real buttons alone.
        if (!KeyedToolbar::isSeparatorKey(key))
            QCOMPARE(bar->button(index)->toolTip(), toolTip);
    }

    // Each row pairs two independent misses, one by key and one by position. Positions run from 1
    // to 24, so 0 and 25 are the nearest ones outside; the empty key is no button's key either.
    void unknownButtons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("index");
        QTest::addRow("before first") << "min" << 0;  // keys match letter case exactly
        QTest::addRow("after last") << "eof" << 25;
        QTest::addRow("negative") << "" << -1;
    }
    void unknownButtons()
    {
        QFETCH(QString, key);
        QFETCH(int, index);
        // errorOf runs the lambda and hands back the error it raised, which converts to false if
        // there was none. That is why it is verified before its number and description are read.
        const auto byKey = errorOf([&] { bar->button(key); });
        QVERIFY(byKey);
        QCOMPARE(byKey->number, 3265);
        QCOMPARE(byKey->description,
                 QStringLiteral("Item not found in this collection: the toolbar has no button '%1'.").arg(key));
        // indexOf and keyAt report a miss by value, where button raises an error. The 0 cannot be
        // mistaken for a position, because positions start at 1.
        QCOMPARE(bar->indexOf(key), 0);
        const auto byIndex = errorOf([&] { bar->button(index); });
        QVERIFY(byIndex);
        QCOMPARE(byIndex->number, 3265);
        QCOMPARE(byIndex->description,
                 QStringLiteral("Item not found in this collection: the toolbar has no button %1.").arg(index));
        QCOMPARE(bar->keyAt(index), QString());
    }

    void clickEmitsKey_data()
    {
        QTest::addColumn<QString>("key");
        for (const auto& b : kButtons)
            if (!KeyedToolbar::isSeparatorKey(b.key))
                QTest::newRow(qPrintable(b.key)) << b.key;
    }
    void clickEmitsKey()
    {
        QFETCH(QString, key);
        QToolButton* tb = toolButton(key);
        QVERIFY(tb);
        // A button that does not fit the toolbar's width would not be visible here, so this also
        // checks that the width set in init has room for the whole row of buttons.
        QVERIFY(tb->isVisible());
        QCOMPARE(tb->iconSize(), QSize(16, 16));
        // The spy records emissions from the moment it is made, so it has to exist before the
        // click.
        QSignalSpy spy(bar, &KeyedToolbar::buttonClicked);
        QTest::mouseClick(tb, Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
        // The first index picks the emission and the second its argument: the signal carries the
        // key of the clicked button.
        QCOMPARE(spy.at(0).at(0).toString(), key);
    }

    void separatorsRunNothing_data()
    {
        QTest::addColumn<QString>("key");
        for (const auto& b : kButtons)
            if (KeyedToolbar::isSeparatorKey(b.key))
                QTest::newRow(qPrintable(b.key)) << b.key;
    }
    void separatorsRunNothing()
    {
        QFETCH(QString, key);
        QWidget* gap = widgetFor(key);
        QVERIFY(gap);
        QVERIFY(!qobject_cast<QToolButton*>(gap));  // a gap, not a button
        // The gap must take some room, yet less than the 16 pixels of a button's picture.
        QVERIFY(gap->width() > 0 && gap->width() < 16);
        QSignalSpy spy(bar, &KeyedToolbar::buttonClicked);
        QTest::mouseClick(gap, Qt::LeftButton);
        // Triggering the action directly goes round the mouse and the widget, so a separator has
        // to stay silent on this path too.
        bar->button(key)->trigger();
        QCOMPARE(spy.size(), 0);
    }

    void disabledButtonsEmitNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("BOF") << "BOF";
        QTest::newRow("Max") << "Max";
        QTest::newRow("deleterecord") << "deleterecord";
    }
    void disabledButtonsEmitNothing()
    {
        QFETCH(QString, key);
        QSignalSpy spy(bar, &KeyedToolbar::buttonClicked);
        // The state is set on the action and the click goes to its button, so the test also covers
        // the button following its action.
        bar->button(key)->setEnabled(false);
        QTest::mouseClick(toolButton(key), Qt::LeftButton);
        QCOMPARE(spy.size(), 0);
        // The same click after enabling shows that the silence came from the disabled state. A
        // count of exactly 1 also shows that the earlier click was not kept and delivered late.
        bar->button(key)->setEnabled(true);
        QTest::mouseClick(toolButton(key), Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), key);
    }

    // The first three keys are in the list that imageList hands over and take its colours. "help"
    // is not in it, and "Max" differs from the list's "max" by its first letter, so both rows
    // expect the yellow set beforehand.
    void imageList_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("close") << "close" << qRgb(255, 0, 0);
        QTest::newRow("Min") << "Min" << qRgb(0, 255, 0);
        QTest::newRow("EOF") << "EOF" << qRgb(0, 0, 255);
        QTest::newRow("missing keeps its picture") << "help" << qRgb(255, 255, 0);
        QTest::newRow("other case is another key") << "Max" << qRgb(255, 255, 0);
    }
    void imageList()
    {
        QFETCH(QString, key);
        QFETCH(QRgb, expected);
        // Yellow is none of the colours in the list below, so a button left alone can be told from
        // one that was given a picture.
        for (int i = 1; i <= bar->buttonCount(); ++i)
            bar->button(i)->setIcon(solidIcon(Qt::yellow));
        bar->setImageList({{"close", solidIcon(Qt::red)},
                           {"Min", solidIcon(Qt::green)},
                           {"EOF", solidIcon(Qt::blue)},
                           {"max", solidIcon(Qt::black)}});
        // The picture is read from the action and then from its button, since the button is what
        // the user sees.
        QCOMPARE(centrePixel(bar->button(key)->icon()), expected);
        QCOMPARE(centrePixel(toolButton(key)->icon()), expected);
    }

    void accessibleNameFollowsToolTip()
    {
        QCOMPARE(toolButton("BOF")->accessibleName(), QString("Beginning of Records"));
        // Position 21 is BOF, counted from 1. Changing the tip on the action must reach both the
        // button's tip and its accessible name, without a further call.
        bar->button(21)->setToolTip("Go to First Record");
        QCOMPARE(toolButton("BOF")->accessibleName(), QString("Go to First Record"));
        QCOMPARE(toolButton("BOF")->toolTip(), QString("Go to First Record"));
    }

    void statusPanelTexts_data()
    {
        // The row "1 browse" has an empty text: it must clear the panel, not leave the text that
        // stood there.
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("1") << 1 << "Number of records:  12"
                           << "";
        QTest::newRow("1 browse") << 1 << ""
                                  << "";
        QTest::newRow("2") << 2 << "ON"
                           << "Status of Auto Password on new records";
        QTest::newRow("3") << 3 << "Auto Password = Letters/Numbers x 12  "
                           << "Auto Password type and number of characters";
    }
    void statusPanelTexts()
    {
        QFETCH(int, panel);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        StatusPanels bar;
        // All three panels start with the same known text, so a text written to the wrong panel
        // shows up in the loop below.
        for (int p = 1; p <= 3; ++p)
            bar.setPanelText(p, "old");
        bar.setPanelText(panel, text);
        bar.setPanelToolTip(panel, toolTip);
        for (int p = 1; p <= 3; ++p) {
            const QString want = p == panel ? text : QString("old");
            QCOMPARE(bar.panelText(p), want);
            QCOMPARE(bar.panel(p)->text(), want);  // what is on screen
        }
        QCOMPARE(bar.panelToolTip(panel), toolTip);
        QCOMPARE(bar.panel(panel)->toolTip(), toolTip);
    }

    // A notice covers the panel, its tip and its spoken name; what the panel is given meanwhile
    // is shown when it ends.
    void statusPanelNotice()
    {
        StatusPanels bar;
        bar.setPanelText(1, "Number of records:  12");
        // The interface is asked anew at each call, so every comparison hears the panel's present
        // name. Without a notice that is the panel's text; during one it is the notice's full
        // sentence, not the short text on screen.
        const auto spoken = [&bar] {
            return QAccessible::queryAccessibleInterface(bar.panel(1))->text(QAccessible::Name);
        };
        QCOMPARE(spoken(), QString("Number of records:  12"));
        bar.showNotice(1, "Clipboard 3 s", "Clipboard clears in 3 seconds");
        QCOMPARE(bar.panelText(1), QString("Clipboard 3 s"));
        QCOMPARE(bar.panelToolTip(1), QString("Clipboard clears in 3 seconds"));
        QCOMPARE(spoken(), QString("Clipboard clears in 3 seconds"));
        // A second notice replaces the first without an endNotice between them. Ending it must
        // bring back the panel's own text, not the first notice.
        bar.showNotice(1, "Clipboard 2 s", "Clipboard clears in 2 seconds");
        QCOMPARE(bar.panelText(1), QString("Clipboard 2 s"));
        QCOMPARE(spoken(), QString("Clipboard clears in 2 seconds"));
        bar.endNotice(1);
        QCOMPARE(bar.panelText(1), QString("Number of records:  12"));
        QCOMPARE(bar.panelToolTip(1), QString());
        QCOMPARE(spoken(), QString("Number of records:  12"));

        bar.setPanelToolTip(1, "own tip");
        bar.showNotice(1, "Clipboard 9 s", "Clipboard clears in 9 seconds");
        // The new text is kept behind the notice: the panel goes on showing "Clipboard 9 s" and
        // turns to "Editing Record" at endNotice, while the tip set before the notice comes back
        // unchanged.
        bar.setPanelText(1, "Editing Record");
        QCOMPARE(bar.panelText(1), QString("Clipboard 9 s"));
        bar.endNotice(1);
        QCOMPARE(bar.panelText(1), QString("Editing Record"));
        QCOMPARE(bar.panelToolTip(1), QString("own tip"));
        bar.endNotice(1);  // none showing: the panel's text stays
        QCOMPARE(bar.panelText(1), QString("Editing Record"));

        // No event loop runs between the two readings of the time, so the clock's timer cannot
        // change the panel in between.
        const QString time = bar.panelText(5);
        bar.showNotice(5, "x", "x");  // the clock's panels take none
        QCOMPARE(bar.panelText(5), time);
    }

    void statusPanelsLeftToRight_data()
    {
        QTest::addColumn<QString>("panel3");
        QTest::newRow("short") << "Auto Password = Letters x 4  ";
        QTest::newRow("longest") << "Auto Password = Letters/Numbers x 12  ";
    }
    void statusPanelsLeftToRight()
    {
        QFETCH(QString, panel3);
        StatusPanels bar;
        bar.setPanelText(1, "Number of records:  12");
        bar.setPanelText(2, "OFF");
        bar.setPanelText(3, panel3);
        bar.resize(565, bar.sizeHint().height());  // the main window's width
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Compares each panel with its right-hand neighbour, hence the stop one short of the
        // count. QRect::right() is the last pixel inside the rectangle, so panels may touch but
        // not overlap.
        for (int p = 1; p < StatusPanels::kPanelCount; ++p)
            QVERIFY(bar.panel(p)->geometry().right() < bar.panel(p + 1)->geometry().left());
        QVERIFY(bar.panel(5)->geometry().right() < bar.width());
        // Panel 3 shows as much of its text as fits, the length at its end always.
        const QString shown = bar.shownText(3);
        // The last six characters are "x 12  " for the longest text and " x 4  " for the short
        // one, so the number has to survive any shortening.
        QVERIFY2(shown.endsWith(panel3.right(6)), qPrintable(shown));
        QVERIFY(bar.panel(3)->contentsRect().width() >= bar.panel(3)->fontMetrics().horizontalAdvance(shown));
        QCOMPARE(bar.panel(1)->frameShadow(), QFrame::Sunken);
        QCOMPARE(bar.panel(5)->frameShadow(), QFrame::Sunken);
        // The panels are numbered 1 to 5, so these are the nearest numbers outside. Asking for the
        // widget raises an error, while panelText(6) below returns an empty string.
        for (int outside : {0, 6}) {
            const auto error = errorOf([&] { bar.panel(outside); });
            QVERIFY(error);
            QCOMPARE(error->number, 3265);
            QCOMPARE(error->description,
                     QStringLiteral("Item not found in this collection: the status bar has no panel %1.")
                         .arg(outside));
        }
        QCOMPARE(bar.panelText(6), QString());
    }

    void dateAndTimePanels_data()
    {
        // everySecond tells whether the locale's short time format shows seconds, which decides
        // how far off the next tick may be.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("everySecond");
        QTest::newRow("C, seconds shown") << QLocale::c() << true;
        QTest::newRow("en_US, minutes") << QLocale(QLocale::English, QLocale::UnitedStates) << false;
        QTest::newRow("de_DE, minutes") << QLocale(QLocale::German, QLocale::Germany) << false;
    }
    void dateAndTimePanels()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, everySecond);
        // A default-constructed QLocale is a copy of the present default. The guard puts it back
        // even when a failing check returns early, so later tests do not run under this row's
        // locale.
        const QLocale saved;
        QLocale::setDefault(locale);
        auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });

        StatusPanels bar;
        // The time is taken before and after refreshClock, because the second or minute may turn
        // between the calls; the panel may match either. The date panel, in contrast, keeps one
        // fixed format in all locales.
        const QString before = locale.toString(QTime::currentTime(), QLocale::ShortFormat);
        bar.refreshClock();
        const QString after = locale.toString(QTime::currentTime(), QLocale::ShortFormat);
        QCOMPARE(bar.panelText(4), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
        const QString shown = bar.panelText(5);
        QVERIFY2(shown == before || shown == after, qPrintable(shown));
        QVERIFY(!shown.isEmpty());

        // Panels 4 and 5 are the clock's; outside texts do not replace them.
        bar.setPanelText(4, "x");
        bar.setPanelText(5, "y");
        QCOMPARE(bar.panelText(5), shown);
        bar.setPanelToolTip(4, "Monday");
        QCOMPARE(bar.panelToolTip(4), QString("Monday"));

        // The next tick is aimed just past the next change of the shown time.
        auto* clock = bar.findChild<QTimer*>();
        QVERIFY(clock && clock->isActive());
        QVERIFY(clock->remainingTime() <= (everySecond ? 1050 : 60050));
        // Adds the time left to the present time to find when the tick will come. At 10:20:30.400
        // with 29620 ms left it is 10:21:00.020: second 0, and 20 ms past the change. The 200 ms
        // bound leaves room for a slow test run.
        const QTime target = QTime::currentTime().addMSecs(clock->remainingTime());
        QVERIFY2(target.msec() < 200, qPrintable(target.toString("HH:mm:ss.zzz")));
        if (!everySecond)
            QCOMPARE(target.second(), 0);
    }

    // What a screen reader hears of the meter: its name, and the word with the guesses.
    void strengthMeterForScreenReaders()
    {
        QLineEdit box;
        kestrine::StrengthMeter meter;
        // From here on the meter is driven through the box alone: typing or clearing there updates
        // its word, tip and description.
        meter.follow(&box);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&meter);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Password strength"));
        QCOMPARE(face->text(QAccessible::Description), QStringLiteral("No password typed"));
        QTest::keyClicks(&box, QStringLiteral("qwerty"));
        QCOMPARE(meter.word(), QStringLiteral("Very weak"));
        // The description is the word, a colon and the guesses sentence; the tip below is that
        // sentence without the word. The expected number is rounded from the meter's own estimate,
        // so the test does not depend on the exact figure.
        QCOMPARE(face->text(QAccessible::Description),
                 QStringLiteral("Very weak: About %1 guesses").arg(qRound64(meter.strength().guesses)));
        QCOMPARE(meter.toolTip(),
                 face->text(QAccessible::Description).mid(QStringLiteral("Very weak: ").size()));
        box.clear();
        QCOMPARE(meter.word(), QString());
        QCOMPARE(meter.toolTip(), QStringLiteral("No password typed"));
    }

    void strengthMeterGuessesInWords_data()
    {
        QTest::addColumn<double>("guesses");
        QTest::addColumn<QString>("sentence");
        // One guess takes the singular. 36648.4 is rounded to a whole number, and 3.2e12 is
        // written with an exponent instead of its thirteen digits.
        QTest::newRow("one") << 1.0 << "About 1 guess";
        QTest::newRow("a few") << 5.0 << "About 5 guesses";
        QTest::newRow("thousands") << 36648.4 << "About 36648 guesses";
        QTest::newRow("trillions") << 3.2e12 << "About 3.2e+12 guesses";
    }
    void strengthMeterGuessesInWords()
    {
        QFETCH(double, guesses);
        QFETCH(QString, sentence);
        QCOMPARE(kestrine::StrengthMeter::guessesSentence(guesses), sentence);
    }

    // A long text waits for the next turn of the event loop, so a paste or held key is never
    // held up, and the keys typed meanwhile make one estimate of the text they leave.
    void strengthMeterDefersLongTexts()
    {
        QLineEdit box;
        box.setMaxLength(32767);
        kestrine::StrengthMeter meter;
        meter.follow(&box);
        // A short text is estimated at once, which leaves a known word on the meter. That the word
        // is still there after the long text arrives is what proves the delay.
        QTest::keyClicks(&box, QStringLiteral("qwerty"));
        QCOMPARE(meter.word(), QStringLiteral("Very weak"));
        const QString longText = QStringLiteral("x7#Qm!2vLp9@zR4w").repeated(20);
        QVERIFY(longText.size() > kestrine::StrengthMeter::kEstimateAtOnceLength);
        // The 16 characters repeated 20 times make 320. The first 317 arrive in one go and the
        // last three as keys, all before the event loop gets a turn.
        box.setText(longText.left(longText.size() - 3));
        QTest::keyClicks(&box, longText.right(3));
        QCOMPARE(meter.word(), QStringLiteral("Very weak"));  // not yet
        QCoreApplication::processEvents();
        QCOMPARE(meter.word(), QStringLiteral("Very strong"));
        // Equality with an estimate of all 320 characters shows that the deferred one read the box
        // when it ran, not the 317 characters that first caused it.
        QCOMPARE(meter.strength().guesses, kestrine::estimateStrength(longText).guesses);
    }
};

// This main creates a QApplication, which has to exist before a widget is made.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
