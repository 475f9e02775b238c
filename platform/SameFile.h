#pragma once
#include <QString>

namespace kestrine {

// Whether two names reach the same file: the same name twice, or another way to it (a link, a
// second name of the file, a path through other folders). False when either cannot be reached.
bool sameFile(const QString& a, const QString& b);

}  // namespace kestrine
