// Encrypted database files beside plain ones: the save of one record, whose commit seals and
// writes the whole file, and the open of the file into memory. The key derivation is measured on
// its own (with the cost new files get); the other benchmarks derive a cheap key once.
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SealedFile.h"
#include "support/RawSqlite.h"

#include "BenchTable.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <random>

using namespace kestrine;

namespace {

const QString kPassword = QStringLiteral("a bench pass phrase");

QTemporaryDir& sealedDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A file of `records` records for one purpose; `encrypted`: encrypted, its key held.
QString benchFile(int records, const char* purpose, bool encrypted)
{
    static std::map<std::pair<int, std::string>, QString> made;
    auto& path = made[{records * 2 + (encrypted ? 1 : 0), purpose}];
    if (!path.isEmpty())
        return path;
    path = sealedDir().filePath(QStringLiteral("%1-%2-%3.mdb").arg(purpose).arg(records).arg(encrypted));
    std::mt19937 rng {unsigned(records)};
    std::uniform_int_distribution<int> letter('a', 'z');
    auto text = [&](int n) {
        QString s(n, u' ');
        for (QChar& c : s)
            c = QChar(letter(rng));
        return s;
    };
    QList<QVariantList> rows;
    rows.reserve(records);
    for (int i = 0; i < records; ++i)
        rows.append({text(6), text(14), text(10), text(10), QStringLiteral("https://") + text(12), text(4),
                     text(20)});
    rawsql::writeData(path, rows);
    if (encrypted) {
        sealed::setCostForTests(sealed::KeyCost {1, 64 * 1024});
        const auto key = sealed::FileKey::fresh(SecretBytes::fromText(kPassword));
        sealed::setCostForTests(std::nullopt);
        sealed::encryptInPlace(path, *key);
        sealed::rememberKey(path, key);
    }
    return path;
}

void saveOne(Recordset& rs)
{
    rs.AddNew();
    rs.setField("UserName", "bench user");
    rs.setField("WebSiteName", "bench site");
    rs.setField("LoginName", "login name");
    rs.setField("Password", "password12");
    rs.setField("WebSiteAdd", "https://bench.example");
    rs.setField("TypeSite", "Mail");
    rs.setField("Comments", "a comment");
    rs.Update();
}

void saves(benchmark::State& state, bool encrypted)
{
    auto db = Database::open(benchFile(int(state.range(0)), "save", encrypted));
    auto rs = db.openRecordset();
    for (auto _ : state)
        saveOne(*rs);
}

void BM_SealedSave_Ours(benchmark::State& state)
{
    saves(state, true);
}
void BM_SealedSave_Floor(benchmark::State& state)
{
    saves(state, false);
}

void opens(benchmark::State& state, bool encrypted)
{
    const QString path = benchFile(int(state.range(0)), "open", encrypted);
    for (auto _ : state) {
        auto opened = Database::openWithRecordset(path);
        benchmark::DoNotOptimize(opened.recordset.get());
    }
}

void BM_SealedOpen_Ours(benchmark::State& state)
{
    opens(state, true);
}
void BM_SealedOpen_Floor(benchmark::State& state)
{
    opens(state, false);
}

// What the login window adds before an encrypted file opens: one derivation at the cost that
// new files are given on this machine.
void BM_SealedKeyDerivation(benchmark::State& state)
{
    const sealed::KeyCost cost = sealed::calibratedCost();
    const QByteArray salt(16, 's');
    const SecretBytes password = SecretBytes::fromText(kPassword);
    for (auto _ : state) {
        sealed::FileKey key(password, salt, cost);
        benchmark::DoNotOptimize(key.streamKey());
    }
}

#define KESTRINE_SEALED(fn, n) KESTRINE_MEASURED(BENCHMARK(fn)->Arg(n)->Unit(benchmark::kMicrosecond))
KESTRINE_SEALED(BM_SealedSave_Ours, 1000);
KESTRINE_SEALED(BM_SealedSave_Floor, 1000);
KESTRINE_SEALED(BM_SealedSave_Ours, 100000);
KESTRINE_SEALED(BM_SealedSave_Floor, 100000);
KESTRINE_SEALED(BM_SealedOpen_Ours, 100000);
KESTRINE_SEALED(BM_SealedOpen_Floor, 100000);
KESTRINE_MEASURED(BENCHMARK(BM_SealedKeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(1));

KESTRINE_TABLE_ROW(benchtable::Describe("SealedSave", "AddNew+Update, encrypted file (floor: plain file)")
                       .microsAtMost(1000, 10000)
                       .microsAtMost(100000, 60000)
                       .order(150));
KESTRINE_TABLE_ROW(benchtable::Describe("SealedOpen",
                                        "open-and-bind, encrypted file, key held (floor: plain)")
                       .microsAtMost(100000, 150000)
                       .order(151));
KESTRINE_TABLE_ROW(
    benchtable::Describe("SealedKeyDerivation", "key derivation of a new encrypted file").order(152));

}  // namespace
