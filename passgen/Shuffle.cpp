#include "passgen/Shuffle.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "platform/Errors.h"

namespace kestrine {

namespace {

const QString kSource = QStringLiteral("Kestrine");

quint64 clockSeed()
{
    // Nanoseconds, so that two reseeds in quick succession still differ.
    return quint64(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

[[noreturn]] void overflow() { throw AppError(ErrOverflow, kSource, QStringLiteral("Overflow")); }

}  // namespace

ClockRandomSource::ClockRandomSource() : engine_(clockSeed()) {}

void ClockRandomSource::reseedFromClock() { engine_.seed(clockSeed()); }

double ClockRandomSource::next()
{
    // The top 53 bits as a fraction: never 1.0, unlike some uniform_real_distribution versions.
    return double(engine_() >> 11) * 0x1.0p-53;
}

ScriptedRandomSource::ScriptedRandomSource(std::vector<double> draws) : draws_(std::move(draws)) {}

void ScriptedRandomSource::setDraws(std::vector<double> draws)
{
    draws_ = std::move(draws);
    nextIndex_ = 0;
}

double ScriptedRandomSource::next()
{
    if (draws_.empty())
        return 0.0;
    const double draw = draws_[nextIndex_];
    nextIndex_ = (nextIndex_ + 1) % draws_.size();
    return draw;
}

Shuffle::Shuffle(RandomSource& random) : random_(random) {}

qint16 Shuffle::operator()(qint16 Lower, qint16 Upper)
{
    if (Lower > Upper)
        throw AppError(ErrInvalidArgument, kSource,
                       QStringLiteral("Invalid procedure call or argument"));
    const int m = int(Upper) - int(Lower) + 1;
    if (m > std::numeric_limits<qint16>::max())
        overflow();
    if (m != rangeSize_)
        setUp(qint16(m));

    // In int: the product can pass 16 bits for large ranges even though the result cannot.
    current_ = qint16((int(multiplier_) * current_ + increment_) % m);
    return qint16(current_ + Lower);
}

void Shuffle::setUp(qint16 rangeSize)
{
    const int m = rangeSize;
    rangeSize_ = rangeSize;

    // Distinct prime factors by trial division; a 16-bit number has at most six.
    primeCount_ = 0;
    for (int n = m, d = 2; d <= n;) {
        if (n % d == 0) {
            if (primeCount_ == 0 || primes_[primeCount_ - 1] != d)
                primes_[primeCount_++] = qint16(d);
            n /= d;
        } else {
            ++d;
        }
    }

    // Multiplier - 1 divisible by every prime of m, and by 4 when m is: with an increment
    // coprime to m, the sequence then runs through the whole range before repeating.
    int product = 1;
    for (int i = 0; i < primeCount_; ++i)
        product *= primes_[i];
    if (m % 4 == 0)
        product *= 2;
    const int multiplier = product + 1;
    if (multiplier > std::numeric_limits<qint16>::max())
        overflow();
    multiplier_ = qint16(multiplier);

    const auto divisible = [this](int value) {
        for (int i = 0; i < primeCount_; ++i)
            if (value % primes_[i] == 0)
                return true;
        return value % multiplier_ == 0;
    };
    int increment = int(std::floor(m * 0.66));
    while (divisible(increment))
        --increment;
    increment_ = qint16(increment);

    random_.reseedFromClock();
    // Nearest whole number with halves to even: only a draw above one half starts at 1.
    current_ = random_.next() > 0.5 ? 1 : 0;
}

}  // namespace kestrine
