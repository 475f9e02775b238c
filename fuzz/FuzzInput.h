#pragma once
// Turns a fuzzer's bytes into the texts the code under test takes: UTF-16 code units, so every
// character, lone surrogates included, can reach it.
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

inline QString utf16(const uint8_t* data, size_t size)
{
    return QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
}

// A first byte that chooses something, and the rest.
struct Split {
    uint8_t choice = 0;
    const uint8_t* rest = nullptr;
    size_t restSize = 0;
};

inline Split split(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    return {data[0], data + 1, size - 1};
}

}  // namespace fuzz
