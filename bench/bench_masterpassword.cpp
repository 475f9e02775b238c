// The master-password checks: how long one hash (Save) and one verification (OK at the login,
// leaving the Old box) take, to tell whether running them on the window's thread is fine.
#include <benchmark/benchmark.h>

#include <QString>

#include "security/masterpassword/PasswordHash.h"

#include "BenchTable.h"

namespace {

void BM_MasterPassword_Hash(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kestrine::passwordhash::hash(QStringLiteral("Secret1")));
}

void BM_MasterPassword_Verify(benchmark::State& state)
{
    const QString stored = kestrine::passwordhash::hash(QStringLiteral("Secret1"));
    for (auto _ : state)
        benchmark::DoNotOptimize(kestrine::passwordhash::verify(stored, QStringLiteral("Secret2")));
}

}  // namespace

KESTRINE_MEASURED(BENCHMARK(BM_MasterPassword_Hash)->Unit(benchmark::kMillisecond));
KESTRINE_MEASURED(BENCHMARK(BM_MasterPassword_Verify)->Unit(benchmark::kMillisecond));
KESTRINE_TABLE_ROW(benchtable::Describe("MasterPassword_Hash", "master password: hash").order(900));
KESTRINE_TABLE_ROW(benchtable::Describe("MasterPassword_Verify", "master password: verify").order(910));
