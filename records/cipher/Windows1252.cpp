#include "records/cipher/Windows1252.h"

#include <array>

namespace kestrine {

namespace {

// 0x80 to 0x9F are where Windows-1252 differs from Latin-1; everything else is the same number.
constexpr std::array<char32_t, 32> kHighRow = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

char32_t windows1252Char(quint8 code)
{
    if (code >= 0x80 && code <= 0x9F)
        return kHighRow[code - 0x80];
    return code;
}

std::optional<quint8> windows1252Code(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<quint8>(character);
    for (std::size_t i = 0; i < kHighRow.size(); ++i) {
        if (kHighRow[i] == character)
            return static_cast<quint8>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace kestrine
