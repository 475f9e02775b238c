// The Password Health Report from the real main window's Database menu: its place in the menu,
// the window's counts, list and breach-list line, Go to Record, and Cancel while it works.
#include <QtTest>

#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>

#include "support/UiDrivers.h"
#include "platform/Sodium.h"
#include "platform/db/SealedFile.h"
#include "support/FileBytes.h"
#include "support/MainWindowHarness.h"

using namespace kestrine;

namespace {

QAction* reportItem(MainWindowHarness& h)
{
    return child<QAction>(h.window.get(), "mnuHealthReport");
}

QTreeWidgetItem* itemOfSite(QTreeWidget* list, const QString& site)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == site)
            return list->topLevelItem(i);
    return nullptr;
}

}  // namespace

class TestHealthWindow : public QObject {
    Q_OBJECT
private slots:
    void goToRecordShowsTheRecord();
    void cancelStopsTheReport();
    void anEncryptedFilesReportListsItsWeakPasswords();
};

void TestHealthWindow::goToRecordShowsTheRecord()
{
    MainWindowHarness h;
    QList<FixtureRecord> records = fixture::twelve();
    records[1] = fixture::clear("Bob", "Bank of Kestrel", "bob.b", "pw08");  // the same as Garden Shop's
    records[4] = fixture::clear("Bob", "Email Hub", "bob.e", "Gh5$kLm8@qWz3nBv");  // strong, unique
    h.writeDatabase(records);
    startActive(h);

    // The last item of the Database menu, after a separator.
    const QList<QAction*> items = child<QMenu>(h.window.get(), "mnuDatabase")->actions();
    QCOMPARE(items.last(), reportItem(h));
    QVERIFY(items[items.size() - 2]->isSeparator());
    QCOMPARE(reportItem(h)->text().remove(QLatin1Char('&')), QStringLiteral("Password Health Report..."));

    reportItem(h)->trigger();
    QWidget* window = shownWindow("kestrine::frmHealthReport");
    QVERIFY2(window, qPrintable(h.prompts.messageTexts().join(QLatin1Char('|'))));
    QCOMPARE(window->windowTitle(), QStringLiteral("Password Health Report"));
    QCOMPARE(child<QLabel>(window, "lblSummary")->text(), QStringLiteral("11 of 12 records need attention."));
    QCOMPARE(child<QLabel>(window, "lblCounts")->text(),
             QStringLiteral("Breached: 0   Reused: 2   Empty: 0   Weak: 11   Old: 0"));
    QCOMPARE(child<QLabel>(window, "lblBreachList")->text(),
             QStringLiteral("No breach list is set, so passwords are not looked up in one."));
    auto* list = child<QTreeWidget>(window, "lstRecords");
    QCOMPARE(list->accessibleName(), QStringLiteral("Records that need attention, worst first"));
    QCOMPARE(list->topLevelItemCount(), 11);
    QVERIFY(!itemOfSite(list, QStringLiteral("Email Hub")));
    // Reused before weak; the reasons in words.
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Bank of Kestrel"));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Garden Shop"));
    QTreeWidgetItem* garden = list->topLevelItem(1);
    QCOMPARE(garden->text(1), QStringLiteral("bob.g"));
    QVERIFY2(
        garden->text(2).startsWith(QStringLiteral("The same password as 1 other record; Weak password (")),
        qPrintable(garden->text(2)));

    // Go to Record shows the chosen record in the main window.
    list->setCurrentItem(itemOfSite(list, QStringLiteral("Jazz Radio")));
    QTest::mouseClick(child<QPushButton>(window, "cmdGoToRecord"), Qt::LeftButton);
    QCOMPARE(h.ui().txtWebName->text(), QStringLiteral("Jazz Radio"));
    QCOMPARE(h.ui().txtLogEncrypted->text(), QStringLiteral("bob.j"));
    // And by keyboard: Enter on a record of the list.
    list->setFocus();
    list->setCurrentItem(garden);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(h.ui().txtWebName->text(), QStringLiteral("Garden Shop"));
    QCOMPARE(h.ui().txtLogEncrypted->text(), QStringLiteral("bob.g"));
    window->close();
}

void TestHealthWindow::cancelStopsTheReport()
{
    MainWindowHarness h;
    h.writeDatabase(fixture::twelve());
    startActive(h);
    const qsizetype promptsBefore = h.prompts.records.size();

    // Another program holds the file while the report would read it: the report waits, and its
    // progress bar offers Cancel meanwhile.
    rawsql::Connection other(h.dbPath());
    sqlite3_busy_timeout(other.db, 5000);
    other.mustExec(QStringLiteral("BEGIN EXCLUSIVE"));
    bool cancelled = false;
    whenModal<QProgressDialog>([&](QProgressDialog& progress) {
        QCOMPARE(progress.windowTitle(), QStringLiteral("Password Health Report"));
        for (QPushButton* button : progress.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Cancel")) {
                QTest::mouseClick(button, Qt::LeftButton);
                cancelled = true;
            }
    });
    reportItem(h)->trigger();
    other.mustExec(QStringLiteral("ROLLBACK"));

    QVERIFY(cancelled);
    QVERIFY(!shownWindow("kestrine::frmHealthReport"));
    QVERIFY(!shownWindow("QProgressDialog"));
    QCOMPARE(h.prompts.records.size(), promptsBefore);  // no result and no message
}

// An encrypted file cannot be read from the disk by the report's own connection: the report
// reads the image the program holds, and says what it says of the plain file.
void TestHealthWindow::anEncryptedFilesReportListsItsWeakPasswords()
{
    MainWindowHarness h;
    QList<FixtureRecord> records = fixture::twelve();
    records[1] = fixture::clear("Bob", "Bank of Kestrel", "bob.b", "pw08");  // the same as Garden Shop's
    records[4] = fixture::clear("Bob", "Email Hub", "bob.e", "Gh5$kLm8@qWz3nBv");  // strong, unique
    h.writeDatabase(records);
    sealed::setCostForTests(sealed::KeyCost {1, 64 * 1024});
    const auto key = sealed::FileKey::fresh(SecretBytes::fromText(QStringLiteral("the file's pass phrase")));
    sealed::setCostForTests(std::nullopt);
    sealed::encryptInPlace(h.dbPath(), *key);
    sealed::rememberKey(h.dbPath(), key);  // as the start-up's login leaves it
    startActive(h);
    QCOMPARE(h.ui().txtWebName->text(), QStringLiteral("Amazon"));

    reportItem(h)->trigger();
    QWidget* window = shownWindow("kestrine::frmHealthReport");
    QVERIFY2(window, qPrintable(h.prompts.messageTexts().join(QLatin1Char('|'))));
    QCOMPARE(child<QLabel>(window, "lblSummary")->text(), QStringLiteral("11 of 12 records need attention."));
    QCOMPARE(child<QLabel>(window, "lblCounts")->text(),
             QStringLiteral("Breached: 0   Reused: 2   Empty: 0   Weak: 11   Old: 0"));
    auto* list = child<QTreeWidget>(window, "lstRecords");
    QCOMPARE(list->topLevelItemCount(), 11);
    QVERIFY(!itemOfSite(list, QStringLiteral("Email Hub")));
    QTreeWidgetItem* jazz = itemOfSite(list, QStringLiteral("Jazz Radio"));
    QVERIFY(jazz);
    QCOMPARE(jazz->text(1), QStringLiteral("bob.j"));
    QVERIFY2(jazz->text(2).startsWith(QStringLiteral("Weak password (")), qPrintable(jazz->text(2)));
    window->close();
    // The file is as the program left it: encrypted.
    QVERIFY(fileBytes(h.dbPath()).startsWith("KestrineSealedDB"));
    h.ui().Data1->close();
    sealed::forgetKey(h.dbPath());
}

QTEST_MAIN(TestHealthWindow)
#include "tst_healthwindow.moc"
