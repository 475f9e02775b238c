// The master-password checks: how long one hash (Save) and one verification (OK at the login,
// leaving the Old box) take, and one verification at the largest costs a stored hash may name,
// which bounds how long the login window's check can take.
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

void BM_MasterPassword_VerifyAtLimit(benchmark::State& state)
{
    // 1 GiB and 4 passes: the most a stored hash may ask for (PasswordHash.h).
    const QString stored = kestrine::passwordhash::hash(QStringLiteral("Secret1"))
                               .replace(QStringLiteral("m=65536,t=2"), QStringLiteral("m=1048576,t=4"));
    if (!kestrine::passwordhash::withinLimits(stored)) {
        state.SkipWithError("the hash at the limits is refused");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(kestrine::passwordhash::verify(stored, QStringLiteral("Secret2")));
}

}  // namespace

KESTRINE_MEASURED(BENCHMARK(BM_MasterPassword_Hash)->Unit(benchmark::kMillisecond));
KESTRINE_MEASURED(BENCHMARK(BM_MasterPassword_Verify)->Unit(benchmark::kMillisecond));
KESTRINE_MEASURED(BENCHMARK(BM_MasterPassword_VerifyAtLimit)->Unit(benchmark::kMillisecond)->Iterations(1));
KESTRINE_TABLE_ROW(benchtable::Describe("MasterPassword_Hash", "master password: hash").order(900));
KESTRINE_TABLE_ROW(benchtable::Describe("MasterPassword_Verify", "master password: verify").order(910));
KESTRINE_TABLE_ROW(benchtable::Describe("MasterPassword_VerifyAtLimit",
                                        "master password: verify at the limits")
                       .microsAtMost(0, 10e6)
                       .order(920));
