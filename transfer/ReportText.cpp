/*
 * Words the counts and shortened lists in the import's and export's messages.
 */
#include "transfer/ReportText.h"

#include <algorithm>

namespace kestrine {

QString plural(qsizetype n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString listedLines(const QStringList& lines, qsizetype listed)
{
    QString text;
    // With 25 lines and a limit of 20, 20 are shown and the tail says 5 more.
    const qsizetype shown = std::min(listed, lines.size());
    for (qsizetype i = 0; i < shown; ++i)
        text += QStringLiteral("\r\n") + lines[i];
    if (shown < lines.size())
        text += QStringLiteral("\r\n...and %1 more.").arg(lines.size() - shown);
    return text;
}

}  // namespace kestrine
