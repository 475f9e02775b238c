// The strength estimate of one password, which the strength meter makes on each keystroke: a
// short one, a dictionary-like one with the record's names as known words, a long random one and
// a pasted text far longer than any password.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "platform/strength/PasswordStrength.h"

#include "BenchTable.h"

namespace {

// The password of each measured length.
QString passwordOfLength(long length)
{
    switch (length) {
    case 6: return QStringLiteral("qwe1ty");
    case 16: return QStringLiteral("Kestrinebank2024");
    case 64: return QStringLiteral("x7#Qm!2vLp9@zR4wN8&kT3^bY6*hJ1%fD5$sG0!cV2@eW9#rU4&iO7^pA3*lZ8%m");
    default: {
        // Words, digits and keyboard runs, repeated: the kinds of match zxcvbn looks for.
        QString text;
        const QString part = QStringLiteral("password1984qwertyDragon!asdfgh ");
        while (text.size() < length)
            text += part;
        text.truncate(length);
        return text;
    }
    }
}

void BM_StrengthEstimate(benchmark::State& state)
{
    const QString password = passwordOfLength(state.range(0));
    const QStringList knownWords = {QStringLiteral("Ann"), QStringLiteral("Kestrine Bank"),
                                    QStringLiteral("ann.marwood@example.com")};
    for (auto _ : state)
        benchmark::DoNotOptimize(kestrine::estimateStrength(password, knownWords));
}

}  // namespace

KESTRINE_MEASURED(
    BENCHMARK(BM_StrengthEstimate)->Arg(6)->Arg(16)->Arg(64)->Arg(1000)->Unit(benchmark::kMicrosecond));
KESTRINE_TABLE_ROW(benchtable::Describe("StrengthEstimate", "strength estimate of a password this long")
                       .microsAtMost(6, 5000)
                       .microsAtMost(16, 5000)
                       .microsAtMost(64, 5000)
                       .microsAtMost(1000, 5000)
                       .order(950));
