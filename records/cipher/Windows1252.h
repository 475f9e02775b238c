#pragma once
// Windows-1252 is the single-byte character set of stored login names and passwords: every code
// 0 to 255 stands for exactly one character and back. The five codes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control characters of the same
// number, so that any byte read from a database turns into a character and back unchanged.
#include <QtGlobal>
#include <optional>

namespace kestrine {

// The character of a code.
char32_t windows1252Char(quint8 code);

// The code of a character (a Unicode code point), or nothing when the set has no such character.
std::optional<quint8> windows1252Code(char32_t character);

}  // namespace kestrine
