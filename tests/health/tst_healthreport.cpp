// The password health report over a real database file: which records it lists, with which
// reasons in words and in which order, and the counts a user sees at the top.
#include <QtTest>

#include <QTemporaryDir>
#include <QUuid>

#include "health/HealthReport.h"
#include "platform/strength/PasswordStrength.h"
#include "shell/CRegSettings.h"
#include "support/BreachListFile.h"
#include "support/FixtureDatabase.h"
#include "support/SettingsSandbox.h"

using namespace kestrine;

namespace {

// A fixed time in place of the clock, so that ages in days come out the same whenever the test
// runs.
const QDateTime kNow = QDateTime(QDate(2026, 12, 31), QTime(12, 0), Qt::UTC);

// The time `days` before now as DataIdentity stores it.
QString daysAgo(int days)
{
    // For 10 days this gives 2026-12-21T12:00:00.000Z. The replacement makes sure that UTC is
    // written as Z and not as an offset.
    return kNow.addDays(-days).toString(Qt::ISODateWithMs).replace(QStringLiteral("+00:00"), QStringLiteral("Z"));
}

// Table DataIdentity as the file format gives it, with the days since each row's password changed.
void writeIdentity(const QString& path, const QList<int>& passwordAgeDays)
{
    // Ages go by position: the first belongs to RowId 1, the second to RowId 2, so the list must
    // follow the order of the records written before. The table is created outright, so this can
    // run once per file.
    rawsql::Connection db(path);
    db.mustExec(
        QStringLiteral("CREATE TABLE DataIdentity (RowId INTEGER PRIMARY KEY, RecordId TEXT NOT NULL, "
                       "Created TEXT NOT NULL, Changed TEXT NOT NULL, PasswordChanged TEXT NOT NULL)"));
    // One arg() call replaces every %3, so Created, Changed and PasswordChanged all get the same
    // time.
    for (int i = 0; i < passwordAgeDays.size(); ++i)
        db.mustExec(QStringLiteral("INSERT INTO DataIdentity VALUES (%1, '%2', '%3', '%3', '%3')")
                        .arg(i + 1)
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))
                        .arg(daysAgo(passwordAgeDays[i])));
}

// What a user reads of an entry, with the reasons already in words. The equality lets QCOMPARE
// compare whole lists.
struct Listed {
    QString site, login, reasons;
    friend bool operator==(const Listed&, const Listed&) = default;
};

// Keeps the report's own order, so comparing the result checks the sorting as well as the
// contents.
QList<Listed> listed(const HealthReport& report)
{
    QList<Listed> out;
    for (const HealthEntry& entry : report.entries)
        out.append({entry.siteName, entry.loginName, entry.reasonText()});
    return out;
}

// QTest finds this overload through its argument's type and prints a differing row with it. It
// frees the text with delete[], which is why qstrdup makes the copy.
char* toString(const Listed& l)
{
    return qstrdup(qPrintable(l.site + " | " + l.login + " | " + l.reasons));
}

// Builds a report and checks on the way that the progress ended at its total. A null report skips
// that check and is returned, so callers verify the pointer before using it.
std::unique_ptr<HealthReport> build(const HealthOptions& options)
{
    HealthProgress progress;
    auto report = buildHealthReport(options, progress);
    // qFatal because QCOMPARE leaves by a plain return, which a function with a result cannot use.
    if (report && progress.done.load() != progress.total.load())
        qFatal("the progress did not reach its total");
    return report;
}

}  // namespace

class TestHealthReport : public QObject {
    Q_OBJECT
private slots:
    void everyReasonInWordsWorstFirst();
    void withoutHistoryOrListNothingIsOldOrBreached();

private:
    QTemporaryDir dir_;
};

void TestHealthReport::everyReasonInWordsWorstFirst()
{
    const QString db = dir_.filePath(QStringLiteral("reasons.mdb"));
    fixture::write(db, {
                           fixture::clear("Ann", "Amazon", "ann.a", "Tr0ub4dor&3xKq!9zLm"),  // strong, unique
                           fixture::clear("Bob", "Bank", "bob.b", "password"),  // weak
                           fixture::clear("Ann", "Chess Club", "ann.c", "Xy7#pLq9!vRt2wZe"),  // reused ...
                           fixture::clear("Bob", "Dairy", "bob.d", "Xy7#pLq9!vRt2wZe"),  // ... here
                           fixture::clear("Ann", "Email Hub", "ann.e", ""),  // empty
                           fixture::clear("Ann", "Forum", "ann.f", "Gh5$kLm8@qWz3nBv"),  // in the breach list
                           fixture::clear("Ann", "Garden", "ann.g", "Km3&zPq7!wXe9rTb"),  // old
                           fixture::clear("Ann", "Hiking", "ann.h", "Qz8!mNb4#tRe6yUi"),  // changed lately
                           // Strong but for the record's own names.
                           fixture::clear("Marwood", "Kestrelbank", "ann.marwood", "Kestrelbank.Marwood"),
                       });
    // One age for each of the nine records above, in their order: 400 days is Garden's and 100
    // days Hiking's.
    writeIdentity(db, {10, 10, 10, 10, 10, 10, 400, 100, 10});
    const QString list = dir_.filePath(QStringLiteral("breaches.txt"));
    // The count 42 must come back in Forum's reason; the other hash belongs to none of the
    // records.
    breachfile::write(list, {{breachfile::hashOf(QStringLiteral("Gh5$kLm8@qWz3nBv")), 42},
                             {breachfile::hashOf(QStringLiteral("something else")), 3}});

    // The greatest age is left at its default here, and the expected list relies on it: 400 days
    // is too old and 100 days is not.
    HealthOptions options;
    options.databasePath = db;
    options.breachListPath = list;
    options.now = kNow;
    const auto report = build(options);
    QVERIFY(report);

    // Breached comes first, then reused, empty, weak and old. Within a group the expected order
    // agrees with both the site names and the rows. Amazon and Hiking have no reason and must be
    // absent.
    const QList<Listed> expected {
        {"Forum", "ann.f", "Found 42 times in the breach list"},
        {"Chess Club", "ann.c", "The same password as 1 other record"},
        {"Dairy", "bob.d", "The same password as 1 other record"},
        {"Email Hub", "ann.e", "No password"},
        {"Bank", "bob.b", "Weak password (Very weak)"},
        {"Kestrelbank", "ann.marwood", "Weak password (Very weak)"},
        {"Garden", "ann.g", "Not changed for 400 days"},
    };
    QCOMPARE(listed(*report), expected);
    // That one is weak only by the record's own names.
    QVERIFY(estimateStrength(QStringLiteral("Kestrelbank.Marwood")).score >= 3);
    // Each listed record has just one reason, so the counts add up to the 7 of the summary: 1 + 2
    // + 1 + 2 + 1.
    QCOMPARE(report->countsText(), QStringLiteral("Breached: 1   Reused: 2   Empty: 1   Weak: 2   Old: 1"));
    QCOMPARE(report->summaryText(), QStringLiteral("7 of 9 records need attention."));
    QCOMPARE(report->breachListStatus,
             QStringLiteral("Passwords are looked up in the breach list %1.").arg(list));
}

void TestHealthReport::withoutHistoryOrListNothingIsOldOrBreached()
{
    // Comes before the settings object; its store() calls below supply the values that the second
    // readHealthOptions must pick up.
    const SettingsSandbox sandbox;
    CRegSettings settings;
    settings.setCompany(QStringLiteral("Pellucor"));
    settings.setAppName(QStringLiteral("Kestrine"));
    const QString db = dir_.filePath(QStringLiteral("plain.mdb"));
    fixture::write(db, {fixture::clear("Ann", "Forum", "ann.f", "Gh5$kLm8@qWz3nBv"),
                        fixture::clear("Ann", "Garden", "ann.g", "Km3&zPq7!wXe9rTb")});

    // No table DataIdentity, no breach list: the file's age is unknown and nothing is looked up.
    HealthOptions options = readHealthOptions(settings, db, CipherKeys());
    // With no age stored, the limit falls back to 365 days.
    QCOMPARE(options.maxAgeDays, 365);
    // Set after readHealthOptions, which returns a whole new object; the second read below needs
    // it again for the same reason.
    options.now = kNow;
    auto report = build(options);
    QVERIFY(report);
    QCOMPARE(report->entries.size(), size_t(0));
    QCOMPARE(report->summaryText(), QStringLiteral("All 2 records look healthy."));
    QCOMPARE(report->breachListStatus,
             QStringLiteral("No breach list is set, so passwords are not looked up in one."));

    // With the history's times and a shorter age from the settings, a password 100 days old is old.
    writeIdentity(db, {100, 20});
    // Stored as text, and it must arrive in the options as the number 90.
    sandbox.store(kSettings, kPasswordMaxAgeDaysKey, QStringLiteral("90"));
    sandbox.store(kSettings, QStringLiteral("BreachListFile"), dir_.filePath(QStringLiteral("gone.txt")));
    // The options already read do not follow the settings, so they are read anew.
    options = readHealthOptions(settings, db, CipherKeys());
    options.now = kNow;
    report = build(options);
    QVERIFY(report);
    // 100 days exceed the limit of 90 and 20 do not. The extra round brackets keep the commas in
    // the braces from splitting the macro's arguments.
    QCOMPARE(listed(*report), (QList<Listed> {{"Forum", "ann.f", "Not changed for 100 days"}}));
    QCOMPARE(report->countsText(), QStringLiteral("Breached: 0   Reused: 0   Empty: 0   Weak: 0   Old: 1"));
    // A missing breach list does not stop the report: the old password is still listed, and this
    // line tells why nothing counts as breached.
    QCOMPARE(report->breachListStatus,
             QStringLiteral("The breach list %1 was not found. Passwords are not looked up in it.")
                 .arg(dir_.filePath(QStringLiteral("gone.txt"))));
}

QTEST_GUILESS_MAIN(TestHealthReport)
#include "tst_healthreport.moc"
