#pragma once
// Where the password generator's characters come from. The program draws from the operating
// system's cryptographic random source; tests put a source of their own in its place.
#include <QtGlobal>

namespace kestrine {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A whole number from 0 to upperBound - 1, each equally likely; upperBound is at least 1.
    virtual quint32 uniform(quint32 upperBound) = 0;
};

// libsodium's randombytes_uniform: unbiased, and unpredictable to anyone who knows the program.
class SystemRandomSource : public RandomSource {
public:
    SystemRandomSource();
    // Throws AppError 51 when libsodium could not start, rather than hand out guessable numbers.
    quint32 uniform(quint32 upperBound) override;

private:
    bool ready_ = false;
};

}  // namespace kestrine
