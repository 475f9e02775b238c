// The record engine beside the raw SQLite statements that bound it from below, at 1k, 10k
// and 100k records. Each pair runs in the same process on the same file; the table at the end
// divides the medians.
#include "platform/db/DataControl.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "records/RecordBinding.h"
#include "support/RawSqlite.h"

#include "BenchTable.h"
#include "RawOpen.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <vector>

using namespace kestrine;

namespace {

QTemporaryDir& tempDir()
{
    // Created on first use and removed with all its files when the process ends, so no fixture is
    // carried over to another run.
    static QTemporaryDir dir;
    return dir;
}

std::string randomText(std::mt19937& rng, int minLen, int maxLen, char first = 'a', char last = 'z')
{
    // Both bounds are included, and a minimum of 0 can give an empty text, as for the comments.
    // The characters are drawn as int because the standard distribution does not support char.
    std::uniform_int_distribution<int> len(minLen, maxLen);
    std::uniform_int_distribution<int> ch(first, last);
    std::string s(size_t(len(rng)), ' ');
    for (char& c : s)
        c = char(ch(rng));
    return s;
}

// One generated file per size, built once. No site name starts with "zz" but the last one.
QString fixture(int records, const char* purpose = "read")
{
    static std::map<std::pair<int, std::string>, QString> made;
    // The purpose is part of the key, so the save benchmarks insert into files of their own and
    // leave the "read" files as they were built. Later calls, repetitions included, get the same
    // path back.
    auto& path = made[{records, purpose}];
    if (!path.isEmpty())
        return path;
    path = tempDir().filePath(QStringLiteral("%1-%2.mdb").arg(purpose).arg(records));
    // Hashing the purpose into the seed gives "read" and "read-b" different rows at the same size.
    // std::hash need only be stable within one run, which is as long as these files live.
    std::mt19937 rng(unsigned(records) * 31u + unsigned(std::hash<std::string>()(purpose)));
    QList<QVariantList> rows;
    rows.reserve(records);
    for (int i = 0; i < records; ++i) {
        // The other names start with 'a' to 'y' and are 6 to 21 letters long, so the last row
        // alone matches 'zz*', even in a file of one record.
        const std::string site = i == records - 1 ? "zz last site"
                                                  : randomText(rng, 1, 1, 'a', 'y') + randomText(rng, 5, 20);
        const std::string values[7] = {randomText(rng, 3, 10),         site,
                                       randomText(rng, 6, 12),         randomText(rng, 8, 12),
                                       "https://" + site + ".example", randomText(rng, 4, 10),
                                       randomText(rng, 0, 60)};
        QVariantList row;
        for (const std::string& value : values)
            row << QString::fromStdString(value);
        rows << row;
    }
    rawsql::writeData(path, rows);
    return path;
}

// A data control with the seven boxes a record form has.
struct BoundForm {
    QWidget window;
    // The control and the boxes are children of `window`, which deletes them; it is declared first
    // because both need it when they are made.
    DataControl* control = new DataControl(&window);
    std::vector<QLineEdit*> boxes;
    BoundForm()
    {
        for (const QString& field : Database::fieldNames()) {
            boxes.push_back(new QLineEdit(&window));
            control->bind(boxes.back(), field);
        }
    }
    void clearBoxes()
    {
        for (QLineEdit* box : boxes)
            box->clear();
    }
};

using benchraw::rawOpen;

// ---- open and bind --------------------------------------------------------------------

void BM_Open_Engine(benchmark::State& state)
{
    // Two files of the same size with different first rows, taken in turn: each open-and-bind
    // closes the other file and fills the boxes with texts they do not show yet.
    const QString paths[2] = {fixture(int(state.range(0))), fixture(int(state.range(0)), "read-b")};
    BoundForm form;
    int turn = 0;
    for (auto _ : state) {
        // The turn flips before it is used, so the passes open paths[1], paths[0], paths[1] and so
        // on. The fixtures were built above, outside the timed loop.
        openAndBind(*form.control, paths[turn ^= 1]);
    }
    form.control->close();
}

void BM_Open_Floor(benchmark::State& state)
{
    const QString paths[2] = {fixture(int(state.range(0))), fixture(int(state.range(0)), "read-b")};
    // Kept outside the loop: clear() keeps the capacity, so after the first pass the floor hardly
    // pays for allocation.
    std::vector<sqlite3_int64> keys;
    int turn = 0;
    for (auto _ : state) {
        sqlite3* db = rawOpen(paths[turn ^= 1]);
        // Checked once, as the engine checks every file it opens.
        rawsql::mustExec(db, "PRAGMA quick_check(1)");
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT rowid FROM Data", -1, &s, nullptr);
        keys.clear();
        while (sqlite3_step(s) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int64(s, 0));
        // sqlite3_close refuses with SQLITE_BUSY while a statement is still open, so the statement
        // goes first.
        sqlite3_finalize(s);
        sqlite3_close(db);
        benchmark::DoNotOptimize(keys.data());
    }
}

// The quick check that every open runs: the same open with and without it.
void BM_OpenChecked(benchmark::State& state)
{
    const QString path = fixture(int(state.range(0)));
    // The Database is destroyed at the end of each pass, so its destruction is timed along with
    // the open.
    for (auto _ : state)
        Database db = Database::open(path);
}

void BM_OpenUnchecked(benchmark::State& state)
{
    const QString path = fixture(int(state.range(0)));
    // The arguments are positional: the access mode has to be written out to reach the integrity
    // setting.
    for (auto _ : state)
        Database db = Database::open(path, Database::Access::ReadWrite, Database::Integrity::Unchecked);
}

// ---- move -----------------------------------------------------------------------------

void BM_Move_Engine(benchmark::State& state)
{
    BoundForm form;
    form.control->setDatabaseName(fixture(int(state.range(0))));
    form.control->Refresh();
    // The reference belongs to the control's recordset, so it must not be used once the control is
    // closed.
    Recordset& rs = *form.control->recordset();
    for (auto _ : state) {
        // The step past the last row and the return to the first fall in one pass; at 1000
        // records, one pass in 1000 makes two moves.
        rs.MoveNext();
        if (rs.EOF_())
            rs.MoveFirst();
    }
    form.control->close();
}

// The same moves on a recordset alone, reading the seven fields as the boxes would: the
// engine's share of a move, without the text layout of the boxes.
void BM_MoveRs_Engine(benchmark::State& state)
{
    auto db = Database::open(fixture(int(state.range(0))));
    // Declared after the database, so it is destroyed before it.
    auto rs = db.openRecordset();
    for (auto _ : state) {
        rs->MoveNext();
        if (rs->EOF_())
            rs->MoveFirst();
        for (int f = 0; f < 7; ++f)
            benchmark::DoNotOptimize(rs->field(f));
    }
}

void BM_Move_Floor(benchmark::State& state)
{
    sqlite3* db = rawOpen(fixture(int(state.range(0))));
    // The row keys are read before timing starts, so a timed pass is one lookup by rowid and seven
    // column reads.
    std::vector<sqlite3_int64> keys;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM Data", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db,
                       "SELECT UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments "
                       "FROM Data WHERE rowid = ?1",
                       -1, &s, nullptr);
    size_t at = 0;
    for (auto _ : state) {
        // Starts at the second row and wraps: with 1000 keys, 999 is followed by 0. The modulo
        // needs at least one key.
        at = (at + 1) % keys.size();
        sqlite3_bind_int64(s, 1, keys[at]);
        if (sqlite3_step(s) == SQLITE_ROW)
            for (int f = 0; f < 7; ++f)
                benchmark::DoNotOptimize(sqlite3_column_text(s, f));
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so
        // without this the next pass could not move to another key. The texts read above are valid
        // only up to here.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// ---- find -----------------------------------------------------------------------------

void BM_Find_Engine(benchmark::State& state)
{
    BoundForm form;
    form.control->setDatabaseName(fixture(int(state.range(0))));
    form.control->Refresh();
    Recordset& rs = *form.control->recordset();
    for (auto _ : state) {
        // The match is the last row, so a search from the front has to pass every other record
        // first.
        rs.FindFirst(u"[WebSiteName] Like 'zz*'");
        if (rs.NoMatch())
            state.SkipWithError("the last row was not found");
    }
    form.control->close();
}

void BM_Find_Floor(benchmark::State& state)
{
    sqlite3* db = rawOpen(fixture(int(state.range(0))));
    sqlite3_stmt* s = nullptr;
    // The engine's '*' is '%' in SQLite. LIMIT 1 stops at the first match, as FindFirst does, and
    // the statement is prepared once, outside the timing.
    sqlite3_prepare_v2(db, "SELECT rowid FROM Data WHERE WebSiteName LIKE 'zz%' LIMIT 1", -1, &s, nullptr);
    for (auto _ : state) {
        if (sqlite3_step(s) != SQLITE_ROW)
            state.SkipWithError("the last row was not found");
        benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
        // Rewinds the statement, so that the next pass searches from the beginning again.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// ---- save -----------------------------------------------------------------------------

// The recordset's own write path; what the boxes of a data control cost is measured with the
// moves.
void BM_Save_Engine(benchmark::State& state)
{
    // Each pass adds a record and the repetitions share the file, so it grows beyond its nominal
    // size during the run. The floor's file grows in the same way.
    auto db = Database::open(fixture(int(state.range(0)), "save-engine"));
    auto rs = db.openRecordset();
    for (auto _ : state) {
        // AddNew, the seven fields and Update together make one timed save, matching the floor's
        // begin, insert and commit.
        rs->AddNew();
        rs->setField("UserName", "bench user");
        rs->setField("WebSiteName", "bench site");
        rs->setField("LoginName", "login name");
        rs->setField("Password", "password12");
        rs->setField("WebSiteAdd", "https://bench.example");
        rs->setField("TypeSite", "Mail");
        rs->setField("Comments", "a comment");
        rs->Update();
    }
}

void BM_Save_Floor(benchmark::State& state)
{
    sqlite3* db = rawOpen(fixture(int(state.range(0)), "save-floor"));
    // The same durability settings the engine uses.
    rawsql::mustExec(db, "PRAGMA journal_mode=DELETE");
    rawsql::mustExec(db, "PRAGMA synchronous=EXTRA");
    sqlite3_stmt *begin = nullptr, *insert = nullptr, *commit = nullptr;
    // IMMEDIATE takes the write lock at BEGIN rather than at the insert.
    sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO Data (UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, "
                       "Comments) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                       -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    // In the order of the insert's columns, with the same texts the engine benchmark saves.
    const char* values[7] = {"bench user", "bench site", "login name", "password12", "https://bench.example",
                             "Mail",       "a comment"};
    for (auto _ : state) {
        sqlite3_step(begin);
        sqlite3_reset(begin);
        // Parameters count from 1, hence f + 1. SQLITE_STATIC tells SQLite not to copy the texts,
        // which is allowed because `values` holds string literals.
        for (int f = 0; f < 7; ++f)
            sqlite3_bind_text(insert, f + 1, values[f], -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        // With these durability settings the commit is where the data must reach the disk, so its
        // result decides whether the pass counts.
        if (sqlite3_step(commit) != SQLITE_DONE)
            state.SkipWithError("commit failed");
        sqlite3_reset(commit);
    }
    sqlite3_finalize(begin);
    sqlite3_finalize(insert);
    sqlite3_finalize(commit);
    sqlite3_close(db);
}

// Each benchmark runs benchtable::kRepetitions times, the runs of all of them shuffled together
// (see bench_main.cpp), so a busy machine slows engine and floor alike; the table shows medians.
#define KESTRINE_BENCH(fn, n) KESTRINE_MEASURED(BENCHMARK(fn)->Arg(n)->Unit(benchmark::kMicrosecond))
// The pasted names are what the table pairs by: KESTRINE_PAIR(Move, 1000) registers
// BM_Move_Engine/1000 and BM_Move_Floor/1000. The last line has no semicolon because the caller
// writes it.
#define KESTRINE_PAIR(op, n)                                                                                 \
    KESTRINE_BENCH(BM_##op##_Engine, n);                                                                     \
    KESTRINE_BENCH(BM_##op##_Floor, n)
#define KESTRINE_SIZES(op)                                                                                   \
    KESTRINE_PAIR(op, 1000);                                                                                 \
    KESTRINE_PAIR(op, 10000);                                                                                \
    KESTRINE_PAIR(op, 100000)
KESTRINE_SIZES(Open);
// No floor goes with these two; they stand as rows of their own, to be read against each other.
KESTRINE_BENCH(BM_OpenChecked, 100000);
KESTRINE_BENCH(BM_OpenUnchecked, 100000);
KESTRINE_SIZES(Move);
KESTRINE_BENCH(BM_MoveRs_Engine, 1000);
KESTRINE_BENCH(BM_MoveRs_Engine, 10000);
KESTRINE_BENCH(BM_MoveRs_Engine, 100000);
KESTRINE_SIZES(Find);
KESTRINE_SIZES(Save);

// The ratio is engine over floor: with a floor of 400 microseconds, up to 800 meets the target.
// The operation name must be the part between BM_ and the suffix, or the description finds no
// benchmark.
KESTRINE_TABLE_ROW(benchtable::Describe("Open", "open-and-bind").ratioAtMost(2.0).order(100));
KESTRINE_TABLE_ROW(benchtable::Describe("OpenChecked", "open with the quick check").order(101));
KESTRINE_TABLE_ROW(benchtable::Describe("OpenUnchecked", "open without the quick check").order(102));
// There is no BM_MoveRs_Floor, so the row borrows the floor of Move. Its target is an absolute 20
// microseconds at each size; the ratio has no target.
KESTRINE_TABLE_ROW(benchtable::Describe("MoveRs", "MoveNext, recordset")
                       .floor("Move")
                       .microsAtMost(1000, 20)
                       .microsAtMost(10000, 20)
                       .microsAtMost(100000, 20)
                       .order(110));
// This row finds BM_Move_Floor by its own name, so it needs no floor() call.
KESTRINE_TABLE_ROW(benchtable::Describe("Move", "MoveNext, 7 boxes")
                       .microsAtMost(1000, 20)
                       .microsAtMost(10000, 20)
                       .microsAtMost(100000, 20)
                       .order(120));
KESTRINE_TABLE_ROW(benchtable::Describe("Find", "FindFirst 'zz*'").ratioAtMost(1.5).order(130));
// The tightest ratio here: beside a floor of 500 microseconds, a save may take 600.
KESTRINE_TABLE_ROW(benchtable::Describe("Save", "AddNew+Update").ratioAtMost(1.2).order(140));

}  // namespace
