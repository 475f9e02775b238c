// Backup, compaction and repair of a 100,000-record file, each beside the raw SQLite call it
// is built on. Ours include what the user waits for: the copy written beside the destination,
// flushed to the disk and renamed, and the window kept painted while it runs.
#include "maintenance/DatabaseFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchTable.h"
#include <cstdio>
#include <random>
#include <sqlite3.h>

#include "support/RawSqlite.h"
#include <string>

using namespace kestrine;

namespace {

// The function-local static gives every benchmark in this file the same folder, made on first use
// and removed when the program ends. Files written by one benchmark therefore stay there for the
// next, so each target needs a name of its own.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The length is drawn first, from a range that includes both ends, then one letter per character.
// A minLen of 0 can give an empty string, as the Comments field below allows.
std::string text(std::mt19937& rng, int minLen, int maxLen)
{
    std::uniform_int_distribution<int> len(minLen, maxLen);
    std::uniform_int_distribution<int> ch('a', 'z');
    std::string s(size_t(len(rng)), ' ');
    for (char& c : s)
        c = char(ch(rng));
    return s;
}

// One file of `records` records, built once; a tenth of them deleted again, as in a file
// that has been used, so that compaction has something to do.
QString source(int records)
{
    // The path is remembered without the count it was built for, so callers must all ask for the
    // same number of records; the registrations below all pass 100000.
    static QString path;
    if (!path.isEmpty())
        return path;
    path = folder().filePath(QStringLiteral("Travik-%1.mdb").arg(records));
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    rawsql::mustExec(db, "CREATE TABLE Data (UserName TEXT, WebSiteName TEXT, LoginName TEXT, Password TEXT, "
                         "WebSiteAdd TEXT, TypeSite TEXT, Comments TEXT)");
    // One transaction around all the inserts spares a commit, with its wait for the disk, for each
    // row.
    rawsql::mustExec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Data VALUES (?,?,?,?,?,?,?)", -1, &insert, nullptr);
    // A fixed seed repeats the same rows on each run, so timings from different runs stay
    // comparable.
    std::mt19937 rng(7);
    // The extra ninth makes up for the tenth deleted below: 100,000 + 11,111 = 111,111 rows go in,
    // 11,111 of them have a rowid divisible by 10, and 100,000 remain.
    const int total = records + records / 9;
    for (int i = 0; i < total; ++i) {
        // Drawn ahead of the array because it is used twice, as the site's name and inside its
        // address.
        const std::string site = text(rng, 5, 20);
        const std::string values[7] = {text(rng, 3, 10),
                                       site,
                                       text(rng, 6, 12),
                                       text(rng, 8, 12),
                                       "https://" + site + ".example",
                                       text(rng, 4, 10),
                                       text(rng, 0, 60)};
        // Parameters count from 1, fields from 0. SQLITE_TRANSIENT makes SQLite copy the text,
        // since the strings last only for this pass of the loop.
        for (int f = 0; f < 7; ++f)
            sqlite3_bind_text(insert, f + 1, values[f].c_str(), int(values[f].size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    // The statement has to go before the connection: sqlite3_close refuses to close while one is
    // still open.
    sqlite3_finalize(insert);
    rawsql::mustExec(db, "COMMIT");
    // The rowids run from 1 without gaps here, so this takes every tenth row and spreads the free
    // space over the whole table.
    rawsql::mustExec(db,
                     ("DELETE FROM Data WHERE rowid % 10 = 0 AND rowid <= " + std::to_string(total)).c_str());
    // Holds the count at `records` by deleting whatever follows the last row wanted. At 100,000
    // the row at offset 99,999 is rowid 111111, the last one, so nothing more goes.
    rawsql::mustExec(db,
                     ("DELETE FROM Data WHERE rowid > (SELECT rowid FROM Data ORDER BY rowid LIMIT 1 OFFSET "
                      + std::to_string(records - 1) + ")")
                         .c_str());
    sqlite3_close(db);
    return path;
}

QString target(const char* name)
{
    return folder().filePath(QString::fromLatin1(name));
}

// The callback handed to the maintenance functions. It lets pending events such as repaints
// through, while keys and clicks stay queued, so user input cannot start anything in the middle of
// the work.
void keepPainted()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The caller owns the handle and must close it.
sqlite3* rawOpen(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    return db;
}

// ---- backup ---------------------------------------------------------------------------

void BM_Maintenance_Backup(benchmark::State& state)
{
    // Fetched before the loop, so building the file is never part of the time.
    const QString from = source(int(state.range(0)));
    const QString to = target("Backup.mdb");
    for (auto _ : state)
        backupDatabaseFile(from, to, keepPainted);
    state.counters["MB"] = double(QFileInfo(from).size()) / 1e6;
}

// The floor: one backup step for the whole file into a new file, no sync, no rename.
void BM_Maintenance_BackupFloor(benchmark::State& state)
{
    const QString from = source(int(state.range(0)));
    const QString to = target("BackupFloor.mdb");
    for (auto _ : state) {
        // Each pass must write a new file, and deleting the last one is kept out of the time.
        state.PauseTiming();
        QFile::remove(to);
        state.ResumeTiming();
        sqlite3* src = rawOpen(from, SQLITE_OPEN_READONLY);
        sqlite3* dst = rawOpen(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // Set on the destination, the only side written: SQLite then hands its pages to the system
        // without waiting for the disk.
        rawsql::mustExec(dst, "PRAGMA synchronous=OFF");
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        // -1 copies all remaining pages in a single call.
        sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        sqlite3_close(dst);
        sqlite3_close(src);
    }
}

// ---- compaction -----------------------------------------------------------------------

void BM_Maintenance_Compact(benchmark::State& state)
{
    const QString from = source(int(state.range(0)));
    const QString to = target("CTravik.mdb");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(to);
        state.ResumeTiming();
        compactDatabaseFile(from, to, keepPainted);
    }
    // Read after the loop, from the file the last pass left. A source of 20 MB compacted to 18 MB
    // would give 10.
    state.counters["saved%"] = 100.0 * (1.0 - double(QFileInfo(to).size()) / double(QFileInfo(from).size()));
}

void BM_Maintenance_CompactFloor(benchmark::State& state)
{
    const QString from = source(int(state.range(0)));
    const QString to = target("CTravikFloor.mdb");
    for (auto _ : state) {
        state.PauseTiming();
        // VACUUM INTO fails if its target already holds data, so the previous result has to go
        // first.
        QFile::remove(to);
        state.ResumeTiming();
        sqlite3* src = rawOpen(from, SQLITE_OPEN_READONLY);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(src, "VACUUM INTO ?1", -1, &s, nullptr);
        const QByteArray name = QFile::encodeName(to);
        sqlite3_bind_text(s, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_finalize(s);
        sqlite3_close(src);
    }
}

// ---- repair ---------------------------------------------------------------------------

// A whole file: the integrity check finds nothing to do.
void BM_Maintenance_RepairWhole(benchmark::State& state)
{
    const QString path = source(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(repairDatabaseFile(path, keepPainted));
}

void BM_Maintenance_RepairWholeFloor(benchmark::State& state)
{
    const QString path = source(int(state.range(0)));
    for (auto _ : state) {
        sqlite3* db = rawOpen(path, SQLITE_OPEN_READONLY);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &s, nullptr);
        // One step runs the whole check, because the limit of 1 yields a single row: "ok" or the
        // first problem found.
        sqlite3_step(s);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
}

// One leaf page in the middle of table Data overwritten: the check, the rebuild from every
// readable row, and the damaged original kept beside it.
void BM_Maintenance_RepairDamaged(benchmark::State& state)
{
    const QString clean = source(int(state.range(0)));
    const QString path = target("Damaged.mdb");
    qint64 kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The pattern also catches what the last repair left beside the file. Damaged.mdb itself
        // must go too, as QFile::copy does not overwrite.
        for (const QString& f : QDir(folder().path()).entryList({QStringLiteral("Damaged*")}, QDir::Files))
            QFile::remove(folder().filePath(f));
        QFile::copy(clean, path);
        {
            // The inner block closes the file, and so flushes the damage to it, before the repair
            // opens it.
            QFile f(path);
            f.open(QIODevice::ReadWrite);
            // Dividing before multiplying lands on a page boundary, for pages of 4096 bytes: a
            // file of 40,960,000 bytes has 10,000 pages, so the write starts at 5,000 * 4096 =
            // 20,480,000.
            f.seek((f.size() / 4096 / 2) * 4096);
            f.write(QByteArray(4096, '\x5a'));
        }
        state.ResumeTiming();
        kept = repairDatabaseFile(path, keepPainted).rowsKept;
    }
    state.counters["rows kept"] = double(kept);
    // Both counters come from the last pass; every pass damages the same bytes of the same copy.
    state.counters["rows lost"] = double(state.range(0) - kept);
}

// Real time is used here and below because waiting for the disk uses no processor time and would
// otherwise go uncounted.
KESTRINE_MEASURED(BENCHMARK(BM_Maintenance_Backup)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime());
KESTRINE_MEASURED(
    BENCHMARK(BM_Maintenance_BackupFloor)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime());
KESTRINE_MEASURED(BENCHMARK(BM_Maintenance_Compact)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime());
KESTRINE_MEASURED(
    BENCHMARK(BM_Maintenance_CompactFloor)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime());
KESTRINE_MEASURED(
    BENCHMARK(BM_Maintenance_RepairWhole)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime());
KESTRINE_MEASURED(
    BENCHMARK(BM_Maintenance_RepairWholeFloor)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime());
KESTRINE_MEASURED(
    BENCHMARK(BM_Maintenance_RepairDamaged)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime());

}  // namespace
KESTRINE_TABLE_ROW(benchtable::Describe("Maintenance_Backup", "back up the database").order(200));
KESTRINE_TABLE_ROW(benchtable::Describe("Maintenance_Compact", "compact the database").order(210));
KESTRINE_TABLE_ROW(benchtable::Describe("Maintenance_RepairWhole", "repair a whole file").order(220));
KESTRINE_TABLE_ROW(benchtable::Describe("Maintenance_RepairDamaged", "repair a damaged file").order(230));
