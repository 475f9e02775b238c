// Start-up time and memory of the program, and the first opening of its browser window, each a
// fresh process of the start-up probe (the program's own start-up sequence without the splash)
// in a new folder with new settings. The page engine comes with the browser's plug-in: a start
// that never opens the browser should not pay for it (engine = 0 while the main window shows).
#include <benchmark/benchmark.h>

#include "BenchTable.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// What one probe process reported. `ok` stays false until the process has ended well and the
// expected lines have arrived; the other fields mean nothing before that.
struct ProbeRun {
    qint64 shownNs = 0;  // process start to main window shown
    QMap<QString, QMap<QString, qint64>> lines;  // "shown"/"opened" -> field -> value
    bool ok = false;
};

// Runs the probe once and reads its output as it comes. Each line is a kind followed by
// name=number fields: "shown rss_kb=81920 engine=0" becomes lines["shown"]["rss_kb"] = 81920 and
// lines["shown"]["engine"] = 0.
ProbeRun runProbe(bool openBrowser)
{
    ProbeRun run;
    // Declared before the process, so it is destroyed after it: the folder is not removed while
    // the probe may still be using it.
    QTemporaryDir folder;
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    // A platform or display the caller has set is respected; only with neither does the probe run
    // offscreen.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(env);
    probe.setWorkingDirectory(folder.path());
    // Keeps warnings on standard error out of the lines parsed below.
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    // Started before the process is, so creating and loading it counts as part of the start-up.
    QElapsedTimer clock;
    clock.start();
    probe.start(QStringLiteral(KESTRINE_STARTUP_PROBE),
                openBrowser ? QStringList {QStringLiteral("--open-browser")} : QStringList {});
    static const QRegularExpression field(QStringLiteral("(\\w+)=(\\d+)"));
    // Lines can still be buffered after the process has ended, so both conditions are needed to
    // read them all.
    while (probe.state() != QProcess::NotRunning || probe.canReadLine()) {
        // Gives up when nothing new arrives for 60 seconds, or when the process ends with no more
        // output.
        if (!probe.canReadLine() && !probe.waitForReadyRead(60000))
            break;
        while (probe.canReadLine()) {
            const QString line = QString::fromUtf8(probe.readLine()).trimmed();
            const QString kind = line.section(QLatin1Char(' '), 0, 0);
            // Timed by this process's clock at the moment the line is read.
            if (kind == QLatin1String("shown"))
                run.shownNs = clock.nsecsElapsed();
            // A kind is entered in `lines` only with its first field, so a bare "shown" without
            // numbers would not satisfy the check below.
            auto it = field.globalMatch(line);
            while (it.hasNext()) {
                const auto m = it.next();
                run.lines[kind][m.captured(1)] = m.captured(2).toLongLong();
            }
        }
    }
    probe.waitForFinished(60000);
    run.ok = probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0
             && run.lines.contains(QStringLiteral("shown"))
             && (!openBrowser || run.lines.contains(QStringLiteral("opened")));
    return run;
}

void BM_Startup_ToMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        const ProbeRun run = runProbe(false);
        if (!run.ok) {
            state.SkipWithError("the start-up probe did not show its main window");
            return;
        }
        // The registration uses manual time, which is given in seconds: 800,000,000 ns is 0.8.
        state.SetIterationTime(run.shownNs / 1e9);
        // `run` is const, so looking up a missing field gives 0 and inserts nothing.
        const auto& shown = run.lines[QStringLiteral("shown")];
        state.counters["rss_MB"] = shown[QStringLiteral("rss_kb")] / 1024.0;
        state.counters["engine"] = double(shown[QStringLiteral("engine")]);
    }
}

void BM_Browser_FirstOpening(benchmark::State& state)
{
    for (auto _ : state) {
        const ProbeRun run = runProbe(true);
        if (!run.ok) {
            state.SkipWithError("the start-up probe did not show the browser's FAQ");
            return;
        }
        const auto& shown = run.lines[QStringLiteral("shown")];
        const auto& opened = run.lines[QStringLiteral("opened")];
        // The probe's own figure for the opening, in milliseconds, so the start-up before it is
        // left out.
        state.SetIterationTime(opened[QStringLiteral("ms")] / 1e3);
        state.counters["rss_before_MB"] = shown[QStringLiteral("rss_kb")] / 1024.0;
        state.counters["rss_after_MB"] = opened[QStringLiteral("rss_kb")] / 1024.0;
        state.counters["helpers_pss_MB"] = opened[QStringLiteral("helpers_pss_kb")] / 1024.0;
        state.counters["engine"] = double(opened[QStringLiteral("engine")]);
    }
}

}  // namespace

// One iteration per repetition means one fresh process for each sample; only the aggregates over
// the repetitions are reported.
BENCHMARK(BM_Startup_ToMainWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchtable::kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Browser_FirstOpening)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(benchtable::kRepetitions)
    ->ReportAggregatesOnly(true);
KESTRINE_TABLE_ROW(
    benchtable::Describe("Startup_ToMainWindow", "the program started, main window shown").order(35));
KESTRINE_TABLE_ROW(benchtable::Describe("Browser_FirstOpening", "the browser window's first opening").order(36));
