// The clipboard layer on the real (in-process) clipboard: a copy is emptied at the exit and after
// the delay only while the clipboard still holds it; what another program put there stays.
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "platform/Clipboard.h"

using namespace kestrine;

Q_DECLARE_METATYPE(Clipboard::Kind)

namespace {

QString clipboardText()
{
    return QApplication::clipboard()->text();
}

// Another program's copy, as the clipboard hands it to us: new data that is not ours.
void anotherProgramCopies(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

// Longer than a one-second delay and its timer's slack.
constexpr int kPastOneSecond = 1400;

}  // namespace

class TestClipboard : public QObject {
    Q_OBJECT

private slots:
    void init() { QApplication::clipboard()->clear(); }

    void clearingEmptiesOnlyOurCopy_data()
    {
        QTest::addColumn<bool>("weCopy");
        QTest::addColumn<QString>("theyCopy");  // after us; empty: nobody
        QTest::addColumn<QString>("left");
        QTest::newRow("our copy is emptied") << true << QString() << QString();
        QTest::newRow("we copied nothing: theirs stays")
            << false << QStringLiteral("theirs") << QStringLiteral("theirs");
        QTest::newRow("they copied after us: theirs stays")
            << true << QStringLiteral("theirs") << QStringLiteral("theirs");
        QTest::newRow("they copied the same text: theirs stays")
            << true << QStringLiteral("pw01") << QStringLiteral("pw01");
    }
    void clearingEmptiesOnlyOurCopy()
    {
        QFETCH(bool, weCopy);
        QFETCH(QString, theyCopy);
        QFETCH(QString, left);
        Clipboard clipboard;
        if (weCopy) {
            clipboard.copy(QStringLiteral("pw01"), Clipboard::Kind::Password);
            QCOMPARE(clipboardText(), QStringLiteral("pw01"));
        }
        if (!theyCopy.isEmpty())
            anotherProgramCopies(theyCopy);

        clipboard.clearOurCopy();

        QCOMPARE(clipboardText(), left);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QCOMPARE(data && data->hasFormat(QStringLiteral("x-kde-passwordManagerHint")), false);
    }

    void timedClearing_data()
    {
        QTest::addColumn<Clipboard::Kind>("kind");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("password") << Clipboard::Kind::Password << 1 << true;
        QTest::newRow("login name") << Clipboard::Kind::LoginName << 1 << true;
        QTest::newRow("address: kept") << Clipboard::Kind::Text << 1 << false;
        QTest::newRow("password, delay 0: kept") << Clipboard::Kind::Password << 0 << false;
    }
    void timedClearing()
    {
        QFETCH(Clipboard::Kind, kind);
        QFETCH(int, seconds);
        QFETCH(bool, cleared);
        Clipboard clipboard;
        clipboard.setClearAfterSeconds(seconds);
        clipboard.copy(QStringLiteral("copied"), kind);
        QTest::qWait(200);
        QCOMPARE(clipboardText(), QStringLiteral("copied"));
        QTest::qWait(kPastOneSecond - 200);
        QCOMPARE(clipboardText(), cleared ? QString() : QStringLiteral("copied"));
    }

    // The countdown gives the seconds left, ends with the clearing, and only covers the end.
    void countdownOverTheLastTenSeconds()
    {
        Clipboard clipboard;
        QSignalSpy ticks(&clipboard, &Clipboard::countdown);
        QSignalSpy ended(&clipboard, &Clipboard::countdownEnded);
        clipboard.setClearAfterSeconds(11);
        clipboard.copy(QStringLiteral("pw01"), Clipboard::Kind::Password);
        QCOMPARE(ticks.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(ticks.count(), 1, 1500);
        QCOMPARE(ticks.at(0).at(0).toInt(), 10);

        clipboard.setClearAfterSeconds(2);
        clipboard.copy(QStringLiteral("pw02"), Clipboard::Kind::LoginName);
        QCOMPARE(ended.count(), 1);  // the new copy ended the first countdown
        QCOMPARE(ticks.last().at(0).toInt(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 2500);
        QList<int> left;
        for (const QList<QVariant>& tick : ticks)
            left << tick.at(0).toInt();
        QCOMPARE(left, (QList<int> {10, 2, 1}));
        QCOMPARE(clipboardText(), QString());
    }

    // Another program's copy ends the countdown at once, and its text survives the delay.
    void anotherProgramsCopyStopsTheClock()
    {
        Clipboard clipboard;
        QSignalSpy ended(&clipboard, &Clipboard::countdownEnded);
        clipboard.setClearAfterSeconds(1);
        clipboard.copy(QStringLiteral("pw01"), Clipboard::Kind::Password);
        anotherProgramCopies(QStringLiteral("theirs"));
        QCOMPARE(ended.count(), 1);
        QTest::qWait(kPastOneSecond);
        QCOMPARE(clipboardText(), QStringLiteral("theirs"));
        QCOMPARE(ended.count(), 1);
    }

    void countdownTexts()
    {
        QCOMPARE(clipboardCountdownText(10), QStringLiteral("Clipboard 10 s"));
        QCOMPARE(clipboardCountdownSentence(10), QStringLiteral("Clipboard clears in 10 seconds"));
        QCOMPARE(clipboardCountdownSentence(1), QStringLiteral("Clipboard clears in 1 second"));
    }
};

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
