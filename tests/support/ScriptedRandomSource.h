#pragma once
// A random source that hands out the given numbers in order, starting over after the last, each
// taken modulo the bound asked for (0 when given none): tests fix the generator's draws with it.
#include <vector>

#include "passgen/RandomSource.h"

class ScriptedRandomSource : public kestrine::RandomSource {
public:
    explicit ScriptedRandomSource(std::vector<quint32> draws = {}) : draws_(std::move(draws)) { }

    quint32 uniform(quint32 upperBound) override
    {
        if (draws_.empty())
            return 0;
        const quint32 draw = draws_[next_];
        next_ = (next_ + 1) % draws_.size();
        return draw % upperBound;
    }

private:
    std::vector<quint32> draws_;
    std::size_t next_ = 0;
};
