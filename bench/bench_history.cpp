// Record identity and history: a save and a delete that write their history row beside the same
// write without one, the first open of a file that has no ids yet, a later open beside the open
// as the engine did it before the history, and the versions of a record with 1,000 of them.
#include "platform/db/Database.h"
#include "platform/db/RecordHistory.h"
#include "platform/db/Recordset.h"
#include "support/RawSqlite.h"

#include "BenchTable.h"
#include "RawOpen.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>

using namespace kestrine;

namespace {

constexpr int kRecords = 100000;
constexpr int kVersions = 1000;

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Table Data of `records` rows, written by plain SQL as an older copy would have left it.
QString plainFile(const QString& name, int records)
{
    static std::map<QString, QString> made;
    QString& path = made[name];
    if (!path.isEmpty())
        return path;
    path = tempDir().filePath(name);
    rawsql::Connection raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    raw.mustExec("CREATE TABLE Data (UserName TEXT, WebSiteName TEXT, LoginName TEXT, Password TEXT, "
                 "WebSiteAdd TEXT, TypeSite TEXT, Comments TEXT)");
    raw.mustExec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO Data SELECT 'user ' || (i % 8), 'site ' || i, 'login ' || i, "
                       "hex(randomblob(8)), 'https://site' || i || '.example', 'Mail', "
                       "substr(hex(randomblob(30)), 1, abs(random()) % 60) FROM n")
            .arg(records));
    return path;
}

// The same file once the engine opened it (every row has its id) with a history of one change
// a record, and record 1 changed kVersions times more.
QString historyFile(const QString& name)
{
    static std::map<QString, QString> made;
    QString& path = made[name];
    if (!path.isEmpty())
        return path;
    path = plainFile(name, kRecords);
    Database::open(path).close();
    {
        rawsql::Connection raw(path);
        raw.mustExec(
            "INSERT INTO DataHistory (RecordId, At, Kind, RowId, UserName, WebSiteName, LoginName, "
            "Password, WebSiteAdd, TypeSite, Comments) SELECT i.RecordId, '2026-01-01T00:00:00.000Z', "
            "'changed', d.rowid, d.UserName, d.WebSiteName, d.LoginName, d.Password, d.WebSiteAdd, "
            "d.TypeSite, d.Comments FROM Data d JOIN DataIdentity i ON i.RowId = d.rowid");
        raw.mustExec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO DataHistory (RecordId, At, Kind, RowId, UserName, WebSiteName, LoginName, "
                "Password, WebSiteAdd, TypeSite, Comments) SELECT (SELECT RecordId FROM DataIdentity "
                "WHERE RowId = 1), '2026-01-02T00:00:00.000Z', 'changed', 1, 'user', 'site 1', 'login', "
                "'pw' || i, 'https://site1.example', 'Mail', 'version ' || i FROM n")
                .arg(kVersions));
    }
    // Last written by the engine, as a user's file is.
    auto opened = Database::openWithRecordset(path);
    opened.recordset->MoveLast();
    opened.recordset->Edit();
    opened.recordset->setField("Comments", QStringLiteral("last written here"));
    opened.recordset->Update();
    return path;
}

using benchraw::rawOpen;

// The engine's own write path with the history off, as every write went before it: the file is
// opened while another connection holds its write lock, so the history tables cannot be made
// and this connection writes without them (the way a file locked at open is written).
Database openWithoutHistory(const QString& path)
{
    rawsql::Connection locker(path);
    locker.mustExec("BEGIN IMMEDIATE");
    Database db = Database::open(path);
    locker.mustExec("ROLLBACK");
    if (RecordHistory(db).usable()) {
        std::fprintf(stderr, "the floor's file has a history\n");
        std::abort();
    }
    return db;
}

// A file of kRecords records for one benchmark: with its ids and a history of kRecords rows
// for ours, without either for the floor.
QString writeFile(const char* purpose, bool withHistory)
{
    const QString name = QStringLiteral("%1-%2.mdb").arg(QLatin1String(purpose), withHistory ? "ours" : "floor");
    return withHistory ? historyFile(name) : plainFile(name, kRecords);
}

// ---- save and delete ------------------------------------------------------------------

// Never the value a row holds already: SQLite skips writing a row that would not change.
void saveEach(benchmark::State& state, Database& db)
{
    static int n = 0;
    auto rs = db.openRecordset();
    for (auto _ : state) {
        rs->Edit();
        rs->setField("Password", QStringLiteral("password%1").arg(++n));
        rs->Update();
        rs->MoveNext();
        if (rs->EOF_())
            rs->MoveFirst();
    }
}

void BM_HistorySave_Ours(benchmark::State& state)
{
    Database db = Database::open(writeFile("save", true));
    saveEach(state, db);
}

void BM_HistorySave_Floor(benchmark::State& state)
{
    Database db = openWithoutHistory(writeFile("save", false));
    saveEach(state, db);
}

void deleteEach(benchmark::State& state, Database& db)
{
    auto rs = db.openRecordset();
    rs->MoveLast();
    for (auto _ : state) {
        rs->Delete();
        rs->MovePrevious();
    }
}

void BM_HistoryDelete_Ours(benchmark::State& state)
{
    Database db = Database::open(writeFile("delete", true));
    deleteEach(state, db);
}

void BM_HistoryDelete_Floor(benchmark::State& state)
{
    Database db = openWithoutHistory(writeFile("delete", false));
    deleteEach(state, db);
}

// ---- open -----------------------------------------------------------------------------

// A file from an older copy: every one of its rows is given its id.
void BM_HistoryFirstOpen(benchmark::State& state)
{
    const QString original = plainFile(QStringLiteral("first-open.mdb"), int(state.range(0)));
    const QString path = tempDir().filePath(QStringLiteral("first-open-copy.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        QFile::copy(original, path);
        state.ResumeTiming();
        Database::open(path).close();
    }
}

void BM_HistoryLaterOpen_Ours(benchmark::State& state)
{
    const QString path = historyFile(QStringLiteral("open.mdb"));
    for (auto _ : state)
        Database::open(path).close();
}

// The open as the engine made it before the history, call for call, on the same file.
void BM_HistoryLaterOpen_Floor(benchmark::State& state)
{
    const QString path = historyFile(QStringLiteral("open.mdb"));
    static const char* const fields[] = {"UserName",   "WebSiteName", "LoginName", "Password",
                                         "WebSiteAdd", "TypeSite",    "Comments"};
    for (auto _ : state) {
        sqlite3* db = rawOpen(path);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_busy_timeout(db, 1000);
        rawsql::mustExec(db, "BEGIN");
        rawsql::mustExec(db, "PRAGMA data_version");
        rawsql::mustExec(db, "PRAGMA quick_check(1)");
        sqlite3_table_column_metadata(db, "main", "Data", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        for (const char* field : fields)
            sqlite3_table_column_metadata(db, "main", "Data", field, nullptr, nullptr, nullptr, nullptr,
                                          nullptr);
        rawsql::mustExec(db, "COMMIT");
        rawsql::mustExec(db, "PRAGMA synchronous=EXTRA");
        sqlite3_close(db);
    }
}

// ---- the history window's read --------------------------------------------------------

void BM_HistoryVersions(benchmark::State& state)
{
    auto opened = Database::openWithRecordset(historyFile(QStringLiteral("open.mdb")));
    const QString id = opened.recordset->recordId();
    RecordHistory history(opened.database);
    for (auto _ : state) {
        const auto versions = history.versions(id);
        if (versions.size() < size_t(state.range(0)))
            state.SkipWithError("the versions were not all read");
        benchmark::DoNotOptimize(versions.data());
    }
}

#define KESTRINE_HISTORY_BENCH(fn, n) KESTRINE_MEASURED(BENCHMARK(fn)->Arg(n)->Unit(benchmark::kMicrosecond))
KESTRINE_HISTORY_BENCH(BM_HistorySave_Ours, kRecords);
KESTRINE_HISTORY_BENCH(BM_HistorySave_Floor, kRecords);
// A set number of deletes a run, so that the file keeps nearly all its records through the runs.
KESTRINE_HISTORY_BENCH(BM_HistoryDelete_Ours, kRecords)->Iterations(500);
KESTRINE_HISTORY_BENCH(BM_HistoryDelete_Floor, kRecords)->Iterations(500);
KESTRINE_HISTORY_BENCH(BM_HistoryFirstOpen, kRecords)->Iterations(3);
KESTRINE_HISTORY_BENCH(BM_HistoryLaterOpen_Ours, kRecords);
KESTRINE_HISTORY_BENCH(BM_HistoryLaterOpen_Floor, kRecords);
KESTRINE_HISTORY_BENCH(BM_HistoryVersions, kVersions);

KESTRINE_TABLE_ROW(benchtable::Describe("HistorySave", "Edit+Update with history, 100k history rows")
                       .ratioAtMost(1.2)
                       .order(150));
KESTRINE_TABLE_ROW(
    benchtable::Describe("HistoryDelete", "Delete with history, 100k history rows").ratioAtMost(1.2).order(151));
KESTRINE_TABLE_ROW(benchtable::Describe("HistoryFirstOpen", "open of a file without ids")
                       .microsAtMost(kRecords, 1e6)
                       .order(152));
KESTRINE_TABLE_ROW(benchtable::Describe("HistoryLaterOpen", "later open beside the open before history")
                       .ratioAtMost(1.05)
                       .order(153));
KESTRINE_TABLE_ROW(benchtable::Describe("HistoryVersions", "versions of a record with 1,000")
                       .microsAtMost(kVersions, 50000)
                       .order(154));

}  // namespace
