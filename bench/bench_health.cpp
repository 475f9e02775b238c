// The password health report over 10,000 records: without a breach list, with a 1 GB breach list
// made here (in a temporary folder, removed when the run ends), and the memory the report takes
// above what a process held before it began.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

#include "BenchTable.h"
#include "WindowFixtures.h"
#include "health/HealthReport.h"
#include "support/BreachListFile.h"
#include "support/FixtureDatabase.h"

using namespace kestrine;

namespace {

constexpr qint64 kListBytes = 1024LL * 1024 * 1024;
// Raise when the generated records change, so that a file built by an older run is not reused.
constexpr int kRecordsVersion = 1;

// Records as people keep them: mostly random passwords, every tenth a weak one, every
// twentieth the same as another record's, every fiftieth empty.
QStringList passwordsFor(int count)
{
    std::mt19937 rng(20261231u);
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QStringList passwords;
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 49) {
            passwords << QString();
        } else if (i % 20 == 19) {
            passwords << passwords[i / 2];
        } else if (i % 10 == 9) {
            passwords << QStringLiteral("summer%1").arg(1990 + i % 30);
        } else {
            QString p(14, QLatin1Char(' '));
            for (QChar& c : p)
                c = QLatin1Char(alphabet[std::uniform_int_distribution<int>(0, int(sizeof alphabet) - 2)(rng)]);
            passwords << p;
        }
    }
    return passwords;
}

QString recordsFile(int count)
{
    const QString folder = QStringLiteral(KESTRINE_BENCH_FIXTURE_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/health-v%1-%2.mdb").arg(kRecordsVersion).arg(count);
    if (QFileInfo::exists(path))
        return path;
    const QStringList passwords = passwordsFor(count);
    QList<FixtureRecord> records;
    for (int i = 0; i < count; ++i)
        records << fixture::clear(i % 3 ? QStringLiteral("Ann") : QStringLiteral("Bob"),
                                  QStringLiteral("Site %1").arg(i),
                                  QStringLiteral("user%1@mail.example").arg(i), passwords[i]);
    fixture::write(path + QStringLiteral(".part"), records);
    QFile::rename(path + QStringLiteral(".part"), path);
    return path;
}

// One 1 GB list for the whole run, with every fifth of the records' passwords in it.
QString breachList(int count)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pwned-passwords-sha1-ordered-by-hash.txt"));
    if (!QFileInfo::exists(path)) {
        QStringList listed;
        const QStringList passwords = passwordsFor(count);
        for (int i = 0; i < count; i += 5)
            if (!passwords[i].isEmpty())
                listed << passwords[i];
        breachfile::writeLarge(path, kListBytes, listed);
    }
    return path;
}

HealthOptions optionsFor(int count, bool withList)
{
    HealthOptions options;
    options.databasePath = recordsFile(count);
    if (withList)
        options.breachListPath = breachList(count);
    return options;
}

void runReport(benchmark::State& state, const HealthOptions& options)
{
    for (auto _ : state) {
        HealthProgress progress;
        auto report = buildHealthReport(options, progress);
        if (!report || report->entries.empty()) {
            state.SkipWithError("the report found nothing");
            break;
        }
        // Every fifth record's password is in the list: a lookup that missed them would be no measure.
        if (!options.breachListPath.isEmpty() && report->count(HealthReason::Breached) < report->records / 6) {
            state.SkipWithError("the breach list did not find the listed passwords");
            break;
        }
        state.counters["breached"] = report->count(HealthReason::Breached);
    }
}

void BM_HealthReport(benchmark::State& state)
{
    runReport(state, optionsFor(int(state.range(0)), false));
}

void BM_HealthReportBreachList(benchmark::State& state)
{
    const HealthOptions options = optionsFor(int(state.range(0)), true);
    runReport(state, options);
    state.counters["list_mb"] = double(QFileInfo(options.breachListPath).size()) / (1024 * 1024);
}

// Each run in a process of its own, the report on its own thread as the menu runs it.
void BM_HealthReportMemory(benchmark::State& state)
{
    const HealthOptions options = optionsFor(int(state.range(0)), true);
    for (auto _ : state)
        if (!benchfixture::runMemoryProbe(state, QStringLiteral("health"),
                                          {options.databasePath, options.breachListPath}))
            break;
}

}  // namespace

// The probe process: the report over the database `args[0]` with the breach list `args[1]`;
// prints the peak above the start and the peak, in kilobytes.
int healthProbe(const QStringList& args)
{
    if (args.size() != 2)
        return 2;
    benchfixture::Memory before;
    if (!benchfixture::startPeak(before))
        return 3;
    HealthOptions options;
    options.databasePath = args[0];
    options.breachListPath = args[1];
    HealthReportRun run(options);
    run.wait();
    const auto report = run.take();
    if (!report || report->entries.empty() || !report->breachListUsed)
        return 5;
    benchfixture::reportPeak(before);
    return 0;
}

KESTRINE_MEASURED(BENCHMARK(BM_HealthReport)->Arg(10000)->Unit(benchmark::kMillisecond));
KESTRINE_MEASURED(BENCHMARK(BM_HealthReportBreachList)->Arg(10000)->Unit(benchmark::kMillisecond));
BENCHMARK(BM_HealthReportMemory)->Arg(10000)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

KESTRINE_TABLE_ROW(
    benchtable::Describe("HealthReport", "password health report, records").microsAtMost(10000, 1e6).order(960));
KESTRINE_TABLE_ROW(benchtable::Describe("HealthReportBreachList",
                                        "password health report with a 1 GB breach list, records")
                       .microsAtMost(10000, 3e6)
                       .order(961));
KESTRINE_TABLE_ROW(benchtable::Describe("HealthReportMemory", "password health report, records: peak memory")
                       .kbAtMost(10000, 20 * 1024)
                       .order(962));
