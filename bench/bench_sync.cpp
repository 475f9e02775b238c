// Merging a copy of the database: two files of 100,000 records that differ in 1,000 of them, and
// the check of whether the file on disk is still the one opened, done before every save.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include "BenchTable.h"
#include "platform/db/Database.h"
#include "support/RawSqlite.h"
#include "support/SyncFiles.h"
#include "sync/ChangedFile.h"
#include "sync/RecordMerge.h"

namespace {

using namespace kestrine;

// A fixed folder set at build time, not a temporary one, so the large files outlive the run and
// later runs can use them again.
QString fixtureDir()
{
    const QString dir = QStringLiteral(KESTRINE_BENCH_FIXTURE_DIR) + QStringLiteral("/sync");
    QDir().mkpath(dir);
    return dir;
}

// Two copies of one file of `records` records; the second one changed 1,000 of them later.
void makePair(long records, const QString& ours, const QString& theirs)
{
    // Reused only as a pair. The record ids are random, so a file built anew would share none with
    // an older partner; if either is missing, both are rebuilt.
    if (QFile::exists(ours) && QFile::exists(theirs))
        return;
    QFile::remove(ours);
    QFile::remove(theirs);
    {
        // The block closes the connection before the file is copied, so the copy holds everything
        // committed.
        rawsql::Connection c(ours, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        syncfiles::createTables(c);
        c.mustExec("BEGIN");
        // The recursive query counts from 1 to `records` and sets each rowid itself, so row 7 is
        // 'Site 7' with login 'L7'. The statements below rely on these gapless rowids.
        c.mustExec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO Data (rowid, UserName, WebSiteName, LoginName, Password, WebSiteAdd, "
                           "TypeSite, Comments) SELECT i, 'ann', 'Site ' || i, 'L' || i, 'P' || i, "
                           "'http://site' || i || '.example', 'Mail', 'v0' FROM n")
                .arg(records));
        // Each record gets an id of 16 random bytes, written as 32 hex digits, and the same three
        // times.
        c.mustExec(
            "INSERT INTO DataIdentity SELECT rowid, lower(hex(randomblob(16))), '2026-06-01T10:00:00.000Z', "
            "'2026-06-01T10:00:00.000Z', '2026-06-01T10:00:00.000Z' FROM Data");
        c.mustExec(
            "INSERT INTO DataHistory (RecordId, At, Kind, RowId) SELECT RecordId, Created, 'added', RowId "
            "FROM DataIdentity");
        c.mustExec("COMMIT");
    }
    QFile::copy(ours, theirs);
    rawsql::Connection t(theirs);
    t.mustExec("BEGIN");
    // Must run before the update of Data, because it stores the values as they were, with Comments
    // still 'v0'. Every hundredth rowid is taken: 1,000 of 100,000.
    t.mustExec(
        "INSERT INTO DataHistory (RecordId, At, Kind, RowId, UserName, WebSiteName, LoginName, Password, "
        "WebSiteAdd, TypeSite, Comments) SELECT i.RecordId, '2026-06-01T11:00:00.000Z', 'changed', d.rowid, "
        "d.UserName, d.WebSiteName, d.LoginName, d.Password, d.WebSiteAdd, d.TypeSite, d.Comments FROM Data "
        "d "
        "JOIN DataIdentity i ON i.RowId = d.rowid WHERE d.rowid % 100 = 0");
    t.mustExec("UPDATE Data SET Comments = 'v1' WHERE rowid % 100 = 0");
    // The same time as the history entries above, an hour after the records were created, which
    // makes this copy the later one.
    t.mustExec("UPDATE DataIdentity SET Changed = '2026-06-01T11:00:00.000Z' WHERE RowId % 100 = 0");
    t.mustExec("COMMIT");
}

void BM_MergeCopy_Ours(benchmark::State& state)
{
    const long records = state.range(0);
    const QString dir = fixtureDir();
    const QString base = dir + QStringLiteral("/ours-%1.mdb").arg(records);
    const QString theirs = dir + QStringLiteral("/theirs-%1.mdb").arg(records);
    const QString work = dir + QStringLiteral("/work-%1.mdb").arg(records);
    makePair(records, base, theirs);
    int changes = 0;
    for (auto _ : state) {
        // Every pass merges into a fresh work copy, so the base file stays unmerged for later
        // passes and runs. Copying and opening are not timed.
        state.PauseTiming();
        QFile::remove(work);
        QFile::copy(base, work);
        Database db = Database::open(work);
        state.ResumeTiming();
        changes = mergeCopy(db, theirs).changes();
    }
    // Guards the figure: a merge that took fewer or more than 100,000 / 100 = 1,000 records did
    // not do the work being measured.
    if (changes != records / 100)
        state.SkipWithError("the merge did not take the 1,000 changed records");
}
KESTRINE_MEASURED(BENCHMARK(BM_MergeCopy_Ours)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1));

KESTRINE_TABLE_ROW(benchtable::Describe("MergeCopy", "Merge a copy differing in 1% of its records")
                       .microsAtMost(100000, 1000000)
                       .order(900));

// The check before every save, on the 100k-record file.
void BM_ChangedFileCheck_Ours(benchmark::State& state)
{
    const long records = state.range(0);
    const QString dir = fixtureDir();
    const QString base = dir + QStringLiteral("/ours-%1.mdb").arg(records);
    // Uses the same files as the merge benchmark, so either may run first and build them.
    makePair(records, base, dir + QStringLiteral("/theirs-%1.mdb").arg(records));
    Database db = Database::open(base);
    // Made once, right after the opening; only the check itself is timed.
    ChangedFileGuard guard(db);
    // Nothing writes to the file during the loop, so any other answer makes the run fail instead
    // of timing a different case.
    for (auto _ : state)
        if (guard.check() != ChangedFileGuard::Found::Same)
            state.SkipWithError("the file changed under the benchmark");
}
KESTRINE_MEASURED(BENCHMARK(BM_ChangedFileCheck_Ours)->Arg(100000)->Unit(benchmark::kMicrosecond));

KESTRINE_TABLE_ROW(benchtable::Describe("ChangedFileCheck", "Check the file on disk before a save")
                       .microsAtMost(100000, 1000)
                       .order(901));

}  // namespace
