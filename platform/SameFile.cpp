#include "platform/SameFile.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace kestrine {

bool sameFile(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty()
           && canonical.compare(QFileInfo(b).canonicalFilePath(), Qt::CaseInsensitive) == 0;
#else
    // The file itself, not its names: a second (hard) link has a path of its own.
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

}  // namespace kestrine
