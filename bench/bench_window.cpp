// What a person waits for, in the real main window (offscreen) beside a bare Qt window of the
// same widgets and raw SQLite on the same file:
// - a keystroke in the search box until the record it finds is shown and painted, at 1k to 1M
//   records, each keystroke finding another record of the file;
// - a click on the record navigator's next arrow, the login name and password deciphered;
// - building and loading the main window until it is painted, and closing it;
// - the program's memory at 1M records after a few searches, each run in a process of its own.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalBlocker>
#include <QTest>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sqlite3.h>

#include "BenchTable.h"
#include "WindowFixtures.h"
#include "platform/db/DataControl.h"
#include "platform/db/FindCriteria.h"
#include "platform/db/Recordset.h"
#include "search/SearchPanel.h"
#include "support/FixtureDatabase.h"
#include "support/RawSqlite.h"

using namespace kestrine;
using namespace benchfixture;

namespace {

// Raw SQLite opened as the engine opens its files.
struct RawFile {
    sqlite3* db = nullptr;
    explicit RawFile(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK)
            qFatal("raw open failed: %s", sqlite3_errmsg(db));
    }
    ~RawFile() { sqlite3_close_v2(db); }
    sqlite3_stmt* prepare(const char* sql) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            qFatal("raw prepare failed: %s", sqlite3_errmsg(db));
        return s;
    }
};

QString columnText(sqlite3_stmt* s, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(s, column)) : QString();
}

// The twelve records of the window tests, for starting and closing.
QString twelveRecordsFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("twelve.mdb"));
        fixture::write(file, fixture::twelve());
        return file;
    }();
    return path;
}

// The steady clock is the same for every process of the machine (CLOCK_MONOTONIC).
qint64 sinceEpochMicros(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// Puts all of a name but its last character into a search box, without a search.
void holdAllButLast(QLineEdit* box, const QString& name)
{
    const QSignalBlocker quiet(box);
    box->setText(name.chopped(1));
}

// Types the last character of a target's name into the search box that holds the rest of it.
void typeLastCharacter(QLineEdit* box, const QString& name)
{
    QTest::keyClick(box, name.back().toLatin1());
}

// One keystroke a run, each for the next target: the box is made to hold all of the target's
// name but its last character, untimed; typing that character and painting `window` is timed.
// `shown` says whether the window then shows the target.
void keystrokes(benchmark::State& state, const std::vector<SearchTarget>& targets, size_t& next,
                QLineEdit* box, QWidget& window, const std::function<bool(const SearchTarget&)>& shown,
                const char* failure)
{
    for (auto _ : state) {
        state.PauseTiming();
        const SearchTarget& target = targets[next++ % targets.size()];
        holdAllButLast(box, target.siteName);
        state.ResumeTiming();
        typeLastCharacter(box, target.siteName);
        window.repaint();
        state.PauseTiming();
        if (!shown(target))
            state.SkipWithError(failure);
        state.ResumeTiming();
    }
}

// ---- a keystroke in the search box ------------------------------------------------------

void BM_Keystroke_Ours(benchmark::State& state)
{
    const int records = int(state.range(0));
    const std::vector<SearchTarget>& targets = searchTargets(records);
    static std::map<int, size_t> next;  // each run goes on with the next targets
    RealWindow real(recordsFile(records));
    MainForm& ui = *real.form;
    QApplication::setActiveWindow(real.window.get());
    ui.optSiteName->click();
    QCoreApplication::processEvents();  // the search box's select-all on focus
    ui.Data1->recordset()->findsReady(Recordset::fieldIndex(QStringLiteral("WebSiteName")), true);
    keystrokes(
        state, targets, next[records], ui.txtFindUserName, *real.window,
        [&](const SearchTarget& target) {
            return ui.txtWebName->text() == target.siteName
                   && ui.Data1->recordset()->AbsolutePosition() == target.position;
        },
        "the keystroke did not show the record it should find");
}

// Choosing "Web Site Name" on a freshly opened file: where the finds read the field's order once.
void BM_SearchOption_Ours(benchmark::State& state)
{
    RealWindow real(recordsFile(int(state.range(0))));
    MainForm& ui = *real.form;
    QApplication::setActiveWindow(real.window.get());
    for (auto _ : state) {
        state.PauseTiming();
        ui.optBrowse->click();
        ui.Data1->Refresh();  // a new recordset, as after opening the file
        state.ResumeTiming();
        ui.optSiteName->click();
    }
}

// The first search typed as "Web Site Name" is chosen on a freshly opened file. The key waits
// for whatever the choice still does, so the time runs from the choice to the found record
// painted. The record shown must be the one the ready finds show. `wholeName`: the box holds all
// of a site name but its last letter (as after a paste), else it is empty and takes the name's
// first letter, as a quick typist begins.
void searchWithTheOption(benchmark::State& state, bool wholeName)
{
    const int records = int(state.range(0));
    const std::vector<SearchTarget>& targets = searchTargets(records);
    static std::map<std::pair<int, bool>, size_t> next;
    RealWindow real(recordsFile(records));
    MainForm& ui = *real.form;
    QApplication::setActiveWindow(real.window.get());
    const int siteName = Recordset::fieldIndex(QStringLiteral("WebSiteName"));
    for (auto _ : state) {
        state.PauseTiming();
        const QString& name = targets[next[{records, wholeName}]++ % targets.size()].siteName;
        const QString typed = wholeName ? name : name.left(1);
        ui.optBrowse->click();
        ui.Data1->Refresh();  // a new recordset, as after opening the file
        QCoreApplication::processEvents();
        holdAllButLast(ui.txtFindUserName, typed);
        state.ResumeTiming();
        ui.optSiteName->click();
        typeLastCharacter(ui.txtFindUserName, typed);
        real.window->repaint();
        state.PauseTiming();
        Recordset& rs = *ui.Data1->recordset();
        const int shown = rs.AbsolutePosition();
        if (!rs.findsReady(siteName, true))
            state.SkipWithError("the finds did not get ready");
        rs.FindFirst(SearchPanel::criteria(QStringLiteral("WebSiteName"), typed));
        if (rs.NoMatch() || rs.AbsolutePosition() != shown)
            state.SkipWithError("the search did not show the record the ready finds show");
        state.ResumeTiming();
    }
}

void BM_FirstKeystroke_Ours(benchmark::State& state)
{
    searchWithTheOption(state, false);
}
void BM_FirstName_Ours(benchmark::State& state)
{
    searchWithTheOption(state, true);
}

// Raw SQLite's own LIKE over the same file (for these names the same rule), the found record put
// into the bare window's seven boxes and painted.
void BM_Keystroke_Floor(benchmark::State& state)
{
    const int records = int(state.range(0));
    const std::vector<SearchTarget>& targets = searchTargets(records);
    static std::map<int, size_t> next;
    RawFile raw(recordsFile(records));
    sqlite3_stmt* find = raw.prepare(
        "SELECT UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, "
        "Comments FROM Data WHERE WebSiteName LIKE ?1 LIMIT 1");
    BareWindow bare;
    auto* box = new QLineEdit(bare.window.get());
    box->hide();
    QObject::connect(box, &QLineEdit::textChanged, box, [&](const QString& text) {
        const QByteArray pattern = text.toUtf8() + '%';
        sqlite3_bind_text(find, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
        if (sqlite3_step(find) == SQLITE_ROW)
            for (int f = 0; f < 7; ++f)
                bare.boxes[size_t(f)]->setText(columnText(find, f));
        sqlite3_reset(find);
    });
    showPainted(*bare.window);
    keystrokes(
        state, targets, next[records], box, *bare.window,
        [&](const SearchTarget& target) { return bare.boxes[1]->text() == target.siteName; },
        "raw SQLite did not find the record");
    sqlite3_finalize(find);
}

// ---- a click on the navigator's next arrow ------------------------------------------------

void BM_NavigatorMove_Ours(benchmark::State& state)
{
    RealWindow real(recordsFile(int(state.range(0))));
    DataControl* data = real.form->Data1;
    Recordset* rs = data->recordset();
    QApplication::setActiveWindow(real.window.get());
    for (auto _ : state) {
        QTest::mouseClick(data->nextButton(), Qt::LeftButton);
        if (rs->AbsolutePosition() == rs->RecordCount() - 1) {
            state.PauseTiming();
            rs->MoveFirst();
            state.ResumeTiming();
        }
    }
    if (real.form->txtLogEncrypted->text().isEmpty())
        state.SkipWithError("the login name was not deciphered");
}

// A click on a button of the bare window that reads the next row by rowid and puts it into the
// seven boxes.
void BM_NavigatorMove_Floor(benchmark::State& state)
{
    RawFile raw(recordsFile(int(state.range(0))));
    std::vector<sqlite3_int64> keys;
    sqlite3_stmt* s = raw.prepare("SELECT rowid FROM Data ORDER BY rowid");
    while (sqlite3_step(s) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    s = raw.prepare("SELECT UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments "
                    "FROM Data WHERE rowid = ?1");
    BareWindow bare;
    auto* next = new QToolButton(bare.window.get());
    next->setArrowType(Qt::RightArrow);
    size_t at = 0;
    QObject::connect(next, &QToolButton::clicked, next, [&] {
        at = (at + 1) % keys.size();
        sqlite3_bind_int64(s, 1, keys[at]);
        if (sqlite3_step(s) == SQLITE_ROW)
            for (int f = 0; f < 7; ++f)
                bare.boxes[size_t(f)]->setText(columnText(s, f));
        sqlite3_reset(s);
    });
    showPainted(*bare.window);
    QApplication::setActiveWindow(bare.window.get());
    for (auto _ : state)
        QTest::mouseClick(next, Qt::LeftButton);
    if (bare.boxes[1]->text().isEmpty())
        state.SkipWithError("the click showed no record");
    sqlite3_finalize(s);
}

// ---- start and close ----------------------------------------------------------------------

// Each start is a process of its own, as a person starts the program: the bench program run
// again (so both load the same libraries), timed from the moment it is started until its window
// is painted. Every start of ours is taken beside a start of `floorKind`, the two in turn, so
// both meet the machine in the same state; ours is the benchmark's time, the floor's mean is
// its counter "floor_us".
void startsInTurn(benchmark::State& state, const char* floorKind)
{
    const int records = int(state.range(0));
    const QString database = records == 12 ? twelveRecordsFile() : recordsFile(records);
    // One returning user's settings for every start on a file, written here, in the folder the
    // probes read, not in the measured processes.
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir>& settingsFolder = folders[records];
    if (!settingsFolder) {
        settingsFolder = std::make_unique<QTemporaryDir>();
        prepareSettings(settingsFolder->path(), database);
    }
    // Microseconds from launch to painted, or -1 when the probe failed.
    const auto start = [&](const char* kind) {
        QProcess probe;
        const qint64 launched = sinceEpochMicros(std::chrono::steady_clock::now());
        probe.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--probe"), QLatin1String(kind), settingsFolder->path(), database});
        if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
            return qint64(-1);
        return probe.readAllStandardOutput().trimmed().toLongLong() - launched;
    };
    double floorTotal = 0;
    bool floorFirst = false;
    for (auto _ : state) {
        floorFirst = !floorFirst;
        const qint64 floorBefore = floorFirst ? start(floorKind) : 0;
        const qint64 ours = start("start-real");
        const qint64 floor = floorFirst ? floorBefore : start(floorKind);
        if (ours < 0 || floor < 0) {
            state.SkipWithError("the start probe failed");
            break;
        }
        state.SetIterationTime(double(ours) / 1e6);
        floorTotal += double(floor);
    }
    state.counters["floor_us"] = floorTotal / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_Start_Ours(benchmark::State& state)
{
    startsInTurn(state, "start-bare");
}
void BM_StartBesideItsWidgets_Ours(benchmark::State& state)
{
    startsInTurn(state, "start-form");
}

void BM_Close_Ours(benchmark::State& state)
{
    const QString database = twelveRecordsFile();
    for (auto _ : state) {
        state.PauseTiming();
        auto real = std::make_unique<RealWindow>(database);
        state.ResumeTiming();
        real->window->close();
        state.PauseTiming();
        if (real->window->isVisible())
            state.SkipWithError("the main window did not close");
        real.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// A bare window that remembers as much as ours does: the same fifteen keys written in one go,
// the way a Qt program usually keeps its window's state.
void BM_Close_Floor(benchmark::State& state)
{
    sandboxSettings();
    for (auto _ : state) {
        state.PauseTiming();
        auto bare = std::make_unique<BareWindow>();
        showPainted(*bare->window);
        state.ResumeTiming();
        bare->window->close();
        {
            QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pellucor"),
                               QStringLiteral("BareWindow"));
            settings.beginGroup(QStringLiteral("Settings"));
            const QRect at = bare->window->geometry();
            for (const auto& [key, value] : {std::pair {"MainLeft", at.x() * 15},
                                             {"MainTop", at.y() * 15},
                                             {"MainWidth", at.width() * 15},
                                             {"MainHeight", at.height() * 15}})
                settings.setValue(QLatin1String(key), QString::number(value));
            for (const char* key :
                 {"RequestMaint", "BackupReminder", "WinSize", "LetterPass", "NumberPass", "BothPass",
                  "SixCharacters", "FourCharacters", "TenCharacters", "TwelveCharacters", "AutoGenPass"})
                settings.setValue(QLatin1String(key), QStringLiteral("False"));
            settings.sync();
        }
        QCoreApplication::processEvents();
        state.PauseTiming();
        bare.reset();
        state.ResumeTiming();
    }
}

// What a plain Qt program does before its window shows, as the floor of our start: it reads its
// settings in one go (the same file ours reads), opens the records file with raw SQLite,
// checked once as the engine checks every file it opens, reads the record keys (the count the
// status bar shows, the order a navigator moves in) and shows the first record.
void loadLikeAPlainProgram(const RawFile& raw, const std::function<void(int field, const QString& text)>& show)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pellucor"),
                       QStringLiteral("Kestrine"));
    for (const QString& key : settings.allKeys())
        benchmark::DoNotOptimize(settings.value(key));
    rawsql::mustExec(raw.db, "PRAGMA quick_check(1)");
    std::vector<sqlite3_int64> keys;
    sqlite3_stmt* s = raw.prepare("SELECT rowid FROM Data ORDER BY rowid");
    while (sqlite3_step(s) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(keys.data());
    s = raw.prepare("SELECT UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, "
                                  "Comments FROM Data ORDER BY rowid LIMIT 1");
    if (sqlite3_step(s) == SQLITE_ROW)
        for (int f = 0; f < 7; ++f)
            show(f, columnText(s, f));
    sqlite3_finalize(s);
}

// ---- memory -------------------------------------------------------------------------------

constexpr int kProbeKeystrokes = 16;
const QStringList kProbeUsers {QStringLiteral("Dana Ruiz"), QStringLiteral("Hal Ives"),
                               QStringLiteral("Bob Stone"), QStringLiteral("Fay Chen")};

// The real window, or the bare window with raw SQLite, on `records` records, a few searches
// made; prints what the process holds.
int memoryProbe(bool ours, int records)
{
    const std::vector<SearchTarget>& targets = searchTargets(records);
    if (ours) {
        RealWindow real(recordsFile(records));
        QApplication::setActiveWindow(real.window.get());
        // Measured with the finds ready, as after a person's first keystrokes.
        Recordset& rs = *real.form->Data1->recordset();
        real.form->optSiteName->click();
        QCoreApplication::processEvents();
        rs.findsReady(Recordset::fieldIndex(QStringLiteral("WebSiteName")), true);
        const auto search = [&](const QString& text) {
            holdAllButLast(real.form->txtFindUserName, text);
            typeLastCharacter(real.form->txtFindUserName, text);
            real.window->repaint();
        };
        for (int k = 0; k < kProbeKeystrokes; ++k)
            search(targets[size_t(k)].siteName);
        real.form->optUserName->click();
        QCoreApplication::processEvents();
        rs.findsReady(Recordset::fieldIndex(QStringLiteral("UserName")), true);

        for (const QString& user : kProbeUsers)
            search(user);
        const Memory m = processMemory();
        std::printf("%ld %ld\n", m.residentKb, m.peakKb);
    } else {
        RawFile raw(recordsFile(records));
        std::vector<sqlite3_int64> keys;  // what a navigator needs to move by position
        sqlite3_stmt* s = raw.prepare("SELECT rowid FROM Data ORDER BY rowid");
        while (sqlite3_step(s) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        s = raw.prepare("SELECT UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments "
                        "FROM Data WHERE WebSiteName LIKE ?1 LIMIT 1");
        BareWindow bare;
        showPainted(*bare.window);
        sqlite3_stmt* users = raw.prepare(
            "SELECT UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, "
            "Comments FROM Data WHERE UserName LIKE ?1 LIMIT 1");
        for (int k = 0; k < kProbeKeystrokes + int(kProbeUsers.size()); ++k) {
            const bool user = k >= kProbeKeystrokes;
            if (user)
                std::swap(s, users);
            const QByteArray pattern =
                (user ? kProbeUsers[k - kProbeKeystrokes] : targets[size_t(k)].siteName).toUtf8() + '%';
            sqlite3_bind_text(s, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
            if (sqlite3_step(s) == SQLITE_ROW)
                for (int f = 0; f < 7; ++f)
                    bare.boxes[size_t(f)]->setText(columnText(s, f));
            sqlite3_reset(s);
            bare.window->repaint();
            if (user)
                std::swap(s, users);
        }
        sqlite3_finalize(s);
        sqlite3_finalize(users);
        const Memory m = processMemory();
        std::printf("%ld %ld\n", m.residentKb, m.peakKb);
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

// The processes that the start and memory figures are taken in (see bench_main.cpp): `kind`
// with its arguments; prints its figures on one line.
int runProbe(const QString& kind, const QStringList& args)
{
    if (kind.startsWith(QLatin1String("start-")) && args.size() == 2) {
        sandboxSettings(args[0]);
        std::unique_ptr<RealWindow> real;
        std::unique_ptr<BareWindow> bare;
        std::unique_ptr<FormWindow> form;
        std::unique_ptr<RawFile> raw;
        if (kind == QLatin1String("start-real")) {
            real = std::make_unique<RealWindow>(args[1], RealWindow::Settings::Prepared);
        } else if (kind == QLatin1String("start-form")) {
            form = std::make_unique<FormWindow>();
            raw = std::make_unique<RawFile>(args[1]);
            loadLikeAPlainProgram(*raw, [&](int field, const QString& text) {
                if (field < 6)
                    form->lineBoxes[size_t(field)]->setText(text);
                else
                    form->comments->setPlainText(text);
            });
            showPainted(*form->window);
        } else {
            bare = std::make_unique<BareWindow>();
            raw = std::make_unique<RawFile>(args[1]);
            loadLikeAPlainProgram(*raw, [&](int field, const QString& text) {
                bare->boxes[size_t(field)]->setText(text);
            });
            showPainted(*bare->window);
        }
        std::printf("%lld\n", qlonglong(sinceEpochMicros(std::chrono::steady_clock::now())));
        std::fflush(stdout);
        return 0;
    }
    if (kind.startsWith(QLatin1String("memory-")) && args.size() == 1)
        return memoryProbe(kind == QLatin1String("memory-real"), args[0].toInt());
    return 2;
}

namespace {

void probeMemory(benchmark::State& state, const char* which)
{
    const int records = int(state.range(0));
    searchTargets(records);  // built here, not in the measured process
    for (auto _ : state) {
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--probe"), QLatin1String(which), QString::number(records)});
        if (!probe.waitForFinished(120000) || probe.exitCode() != 0) {
            state.SkipWithError("the memory probe failed");
            break;
        }
        const QList<QByteArray> figures = probe.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 2) {
            state.SkipWithError("the memory probe said nothing");
            break;
        }
        state.counters["resident_kb"] = figures[0].toDouble();
        state.counters["peak_kb"] = figures[1].toDouble();
    }
}

void BM_Memory_Ours(benchmark::State& state)
{
    probeMemory(state, "memory-real");
}
void BM_Memory_Floor(benchmark::State& state)
{
    probeMemory(state, "memory-bare");
}

// Each window benchmark starts its window once per run, so the iterations are fixed rather than
// found by trial (every trial would start the window again).
#define KESTRINE_WINDOW(fn, n, iterations)                                                                   \
    KESTRINE_MEASURED(BENCHMARK(fn)->Arg(n)->Iterations(iterations)->Unit(benchmark::kMillisecond))
#define KESTRINE_WINDOW_PAIR(op, n, iterations)                                                              \
    KESTRINE_WINDOW(BM_##op##_Ours, n, iterations);                                                          \
    KESTRINE_WINDOW(BM_##op##_Floor, n, iterations)

KESTRINE_WINDOW_PAIR(Keystroke, 1000, 64);
KESTRINE_WINDOW_PAIR(Keystroke, 10000, 64);
KESTRINE_WINDOW_PAIR(Keystroke, 100000, 32);
KESTRINE_WINDOW_PAIR(Keystroke, 1000000, 16);
KESTRINE_WINDOW(BM_SearchOption_Ours, 100000, 8);
KESTRINE_WINDOW(BM_SearchOption_Ours, 1000000, 4);
KESTRINE_WINDOW(BM_FirstKeystroke_Ours, 100000, 8);
KESTRINE_WINDOW(BM_FirstKeystroke_Ours, 1000000, 4);
KESTRINE_WINDOW(BM_FirstName_Ours, 1000000, 4);
KESTRINE_WINDOW_PAIR(NavigatorMove, 1000, 2000);
KESTRINE_WINDOW_PAIR(NavigatorMove, 100000, 2000);
KESTRINE_MEASURED(BENCHMARK(BM_Start_Ours)
                      ->Arg(12)
                      ->Arg(100000)
                      ->Iterations(4)
                      ->UseManualTime()
                      ->Unit(benchmark::kMillisecond));
KESTRINE_MEASURED(BENCHMARK(BM_StartBesideItsWidgets_Ours)
                      ->Arg(12)
                      ->Iterations(4)
                      ->UseManualTime()
                      ->Unit(benchmark::kMillisecond));
KESTRINE_WINDOW_PAIR(Close, 12, 20);
BENCHMARK(BM_Memory_Ours)->Arg(1000000)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Memory_Floor)->Arg(1000000)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// The figure the memory target is measured against: the program at 1M records after the same
// searches, resident kilobytes, as measured on this bench before finds kept anything in memory.
constexpr double kMemoryBeforeKb = 45324;

KESTRINE_TABLE_ROW(benchtable::Describe("Keystroke", "keystroke to found record shown")
                       .microsAtMost(100000, 16000)
                       .microsAtMost(1000000, 50000)
                       .order(10));
KESTRINE_TABLE_ROW(benchtable::Describe("SearchOption", "search option chosen on a new file")
                       .microsAtMost(1000000, 50000)
                       .order(15));
KESTRINE_TABLE_ROW(benchtable::Describe("FirstKeystroke", "first keystroke typed with the option")
                       .microsAtMost(1000000, 50000)
                       .order(16));
KESTRINE_TABLE_ROW(benchtable::Describe("FirstName", "a whole name typed with the option").order(17));
KESTRINE_TABLE_ROW(benchtable::Describe("NavigatorMove", "navigator next arrow, deciphered").order(20));
KESTRINE_TABLE_ROW(benchtable::Describe("Start", "main window built, loaded, painted")
                       .floorCounter("floor_us")
                       .ratioAtMost(1.2)
                       .order(30));
KESTRINE_TABLE_ROW(benchtable::Describe("StartBesideItsWidgets", "the same, floor its widgets in plain Qt")
                       .floorCounter("floor_us")
                       .order(31));
KESTRINE_TABLE_ROW(benchtable::Describe("Close", "main window closed").ratioAtMost(2.0).order(40));
KESTRINE_TABLE_ROW(kMemoryBeforeKb > 0 ? benchtable::Describe("Memory", "memory after 20 searches")
                                             .kbAtMost(1000000, kMemoryBeforeKb * 1.1)
                                             .order(50)
                                       : benchtable::Describe("Memory", "memory after 20 searches").order(50));

}  // namespace
