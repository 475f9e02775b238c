#pragma once
// Shuffle: a full-cycle linear congruential sequence over a small range, so that consecutive
// values of one range do not repeat until the range is used up. Only the start of a sequence
// (0 or 1) is random.
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace kestrine {

// Uniform numbers in [0, 1). The generators draw from it; tests script it.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void reseedFromClock() = 0;
    virtual double next() = 0;
};

// The program's source: a Mersenne Twister seeded from the clock at construction and at each
// reseed.
class ClockRandomSource : public RandomSource {
public:
    ClockRandomSource();
    void reseedFromClock() override;
    double next() override;

private:
    std::mt19937_64 engine_;
};

// Hands out the given draws in order, starting over after the last (0 when given none); reseeding
// changes nothing but is counted.
class ScriptedRandomSource : public RandomSource {
public:
    explicit ScriptedRandomSource(std::vector<double> draws = {});
    void setDraws(std::vector<double> draws);   // also starts the script over
    void reseedFromClock() override { ++reseeds_; }
    double next() override;
    int reseeds() const { return reseeds_; }

private:
    std::vector<double> draws_;
    std::size_t nextIndex_ = 0;
    int reseeds_ = 0;
};

// One object holds the sequence for the whole run: every generator shares it, so passwords of one
// kind continue where the previous one stopped, and a change of range starts a new sequence.
class Shuffle {
public:
    explicit Shuffle(RandomSource& random);

    // The next value of the sequence for Lower..Upper, within that range. Throws AppError 5 when
    // Lower is above Upper, 6 when the range or its multiplier does not fit 16 bits.
    qint16 operator()(qint16 Lower, qint16 Upper);

private:
    void setUp(qint16 rangeSize);

    RandomSource& random_;
    qint16 rangeSize_ = 0;
    std::array<qint16, 10> primes_{};   // distinct prime factors, ascending
    int primeCount_ = 0;
    qint16 multiplier_ = 0;
    qint16 increment_ = 0;
    qint16 current_ = 0;
};

}  // namespace kestrine
