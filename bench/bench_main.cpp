// The benchmark program: every benchmark's runs shuffled together, then the one table.
// `kestrine-bench --probe KIND ARGS...` is a process that a start or memory figure is taken in.
#include <QApplication>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

#include "BenchTable.h"

int runProbe(const QString& kind, const QStringList& args);
int importProbe(const QStringList& args);
int healthProbe(const QStringList& args);

int main(int argc, char** argv)
{
    // The windows are real widgets; no display is needed to measure them.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc >= 3 && std::strcmp(argv[1], "--probe") == 0) {
        QStringList args;
        for (int i = 3; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        if (std::strcmp(argv[2], "import") == 0)
            return importProbe(args);
        if (std::strcmp(argv[2], "health") == 0)
            return healthProbe(args);
        return runProbe(QString::fromLatin1(argv[2]), args);
    }

    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);  // a later flag on the command line still wins
    int count = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
    argc = count;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchtable::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
