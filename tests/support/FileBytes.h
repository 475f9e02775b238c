#pragma once
// A whole file as bytes, for tests that check what landed on disk or that a file stayed as it was.
#include <QByteArray>
#include <QFile>
#include <QString>

// Empty when the file is missing or cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
