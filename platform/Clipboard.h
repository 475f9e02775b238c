#pragma once
#include <QString>

namespace kestrine {

// Empties the clipboard, then puts one plain text on it. A secret carries the hint that tells
// clipboard managers not to keep it.
void copyToClipboard(const QString& text, bool secret);

}  // namespace kestrine
