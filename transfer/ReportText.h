#pragma once
// The counts and lists in what the import and export tell the user.
#include <QString>
#include <QStringList>

namespace kestrine {

// "1 record", "3 records".
QString plural(qsizetype n, const char* one, const char* many);

// The first `listed` lines, each on a line of its own, then how many more there are.
QString listedLines(const QStringList& lines, qsizetype listed);

}  // namespace kestrine
