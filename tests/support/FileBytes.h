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

#ifdef Q_OS_UNIX
#include <sys/stat.h>

// A file's permission bits (0600 for its owner alone), or -1 when it is missing.
inline int fileMode(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// The process's umask for one scope (022: the usual one, which lets others read new files).
struct UmaskScope {
    explicit UmaskScope(mode_t mask) : previous(::umask(mask)) { }
    ~UmaskScope() { ::umask(previous); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;
    mode_t previous;
};
#endif
