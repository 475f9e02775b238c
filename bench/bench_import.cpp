// The memory an import takes: a browser's export of about 50 MB imported into an empty database,
// plan and writing as the Import Records command runs them, each run in a process of its own.
// The figure is the process's peak above what it held before the import began, beside the size
// of the file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

#include "BenchTable.h"
#include "WindowFixtures.h"
#include "platform/db/Database.h"
#include "records/cipher/FieldCipher.h"
#include "support/FixtureDatabase.h"
#include "transfer/RecordImport.h"

using namespace kestrine;

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
// Raise when the generated rows change, so that a file built by an older run is not reused.
constexpr int kCsvVersion = 1;

// A Chrome export of `megabytes` MB: every row another login, a note on every tenth.
QString csvFile(int megabytes)
{
    const QString folder = QStringLiteral(KESTRINE_BENCH_FIXTURE_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/import-v%1-%2mb.csv").arg(kCsvVersion).arg(megabytes);
    if (QFileInfo(path).size() >= megabytes * kMegabyte)
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    std::mt19937 rng(20260101u);
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    const auto password = [&] {
        QByteArray s(12, ' ');
        for (char& c : s)
            c = alphabet[std::uniform_int_distribution<int>(0, int(sizeof alphabet) - 2)(rng)];
        return s;
    };
    file.write("name,url,username,password,note\r\n");
    for (qint64 row = 0; file.size() < megabytes * kMegabyte; ++row) {
        const QByteArray n = QByteArray::number(row);
        QByteArray line = "Site " + n + ",https://site" + n + ".example/login,user" + n + "@mail.example,"
                          + password() + ",";
        if (row % 10 == 0)
            line += "\"Security question: first pet, \"\"Rex\"\"\"";
        file.write(line + "\r\n");
    }
    return path;
}

}  // namespace

// The probe process: imports `csv` into the database `db`; prints the peak above the start and
// the peak, in kilobytes.
int importProbe(const QStringList& args)
{
    if (args.size() != 2)
        return 2;
    benchfixture::Memory before;
    if (!benchfixture::startPeak(before))
        return 3;

    const ImportPlan plan = planImport(args[0], FieldCipher());
    Database db = Database::open(args[1]);
    const ImportResult result = importRecords(db, plan, QStringLiteral("Ann"));
    if (result.imported == 0)
        return 5;

    benchfixture::reportPeak(before);
    return 0;
}

namespace {

void BM_ImportMemory(benchmark::State& state)
{
    const int megabytes = int(state.range(0));
    const QString csv = csvFile(megabytes);
    for (auto _ : state) {
        QTemporaryDir folder;
        const QString db = folder.filePath(QStringLiteral("Travik.mdb"));
        fixture::write(db, {});
        if (!benchfixture::runMemoryProbe(state, QStringLiteral("import"), {csv, db}))
            break;
        state.counters["file_kb"] = double(QFileInfo(csv).size()) / 1024;
    }
}

BENCHMARK(BM_ImportMemory)->Arg(50)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// Three times the file at most, the file read a row at a time and the records written as they come.
KESTRINE_TABLE_ROW(benchtable::Describe("ImportMemory", "import of a CSV file (MB): peak memory")
                       .kbAtMost(50, 3 * 50 * 1024)
                       .order(60));

}  // namespace
