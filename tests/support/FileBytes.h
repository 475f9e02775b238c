#pragma once
// A whole file as bytes, for tests that check what landed on disk or that a file stayed as it was,
// and for writing one as a fixture.
#include <QByteArray>
#include <QFile>
#include <QString>

// Empty when the file is missing or cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file with `bytes`; stops the run when it cannot.
inline void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}
