#pragma once
// Made-up breach lists in the published form (upper-case SHA-1 hex, a colon and a count, sorted
// by hash), for the breach-list tests and the report's benchmark.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace breachfile {

// The line's hash of a password: its UTF-8 bytes' SHA-1 in upper-case hex.
inline QByteArray hashOf(const QString& password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
}

// Lines exactly as given, each ended by `end`; for lists that are not in order or not in form.
inline void writeLines(const QString& path, const QList<QByteArray>& lines, const QByteArray& end = "\n")
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    for (const QByteArray& line : lines)
        file.write(line + end);
}

// A sorted list of these hashes with their counts.
inline void write(const QString& path, QList<std::pair<QByteArray, quint64>> entries,
                  const QByteArray& end = "\n")
{
    std::sort(entries.begin(), entries.end());
    QList<QByteArray> lines;
    for (const auto& [hash, count] : entries)
        lines << hash + ':' + QByteArray::number(count);
    writeLines(path, lines, end);
}

// A sorted list of about `bytes` bytes, CRLF line ends as published: evenly spread made-up
// hashes with the hashes of `passwords` (each seen 7 times) among them.
inline void writeLarge(const QString& path, qint64 bytes, const QStringList& passwords)
{
    QList<QByteArray> extra;
    for (const QString& password : passwords)
        extra << hashOf(password);
    std::sort(extra.begin(), extra.end());
    extra.erase(std::unique(extra.begin(), extra.end()), extra.end());

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    const quint64 lines = quint64(bytes / 48);
    const quint64 step = ~quint64(0) / lines;
    QRandomGenerator random(20261231);
    QByteArray block;
    block.reserve(1 << 20);
    qsizetype next = 0;
    char line[64];
    for (quint64 i = 1; i <= lines; ++i) {
        // The first 16 digits rise with i, so the lines are sorted whatever the last 24 are.
        const quint64 high = i * step;
        const quint64 low1 = random.generate64();
        const quint32 low2 = random.generate();
        const int n = std::snprintf(line, sizeof line, "%016llX%016llX%08X:%u\r\n", (unsigned long long)high,
                                    (unsigned long long)low1, low2, unsigned(1 + (low2 % 100000)));
        while (next < extra.size() && extra[next] < QByteArray(line, 40)) {
            block += extra[next] + ":7\r\n";
            ++next;
        }
        block.append(line, n);
        if (block.size() >= (1 << 20) - 128) {
            file.write(block);
            block.clear();
        }
    }
    for (; next < extra.size(); ++next)
        block += extra[next] + ":7\r\n";
    file.write(block);
}

}  // namespace breachfile
