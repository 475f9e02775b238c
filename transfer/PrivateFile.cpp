/*
 * Replaces a file in one step with new bytes that only its owner may read. On Unix the bytes go to
 * a temporary file in the same folder, are flushed to disk and then renamed over the destination;
 * elsewhere QSaveFile handles the temporary file and the replacement. The failures that stop a
 * write are thrown as the AppError that cannotWrite builds.
 */
#include "transfer/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/Errors.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace kestrine {

namespace {

constexpr int kFileAccessError = 75;

AppError cannotWrite(const QString& path, const QString& why)
{
    return AppError(
        kFileAccessError, QStringLiteral("Kestrine"),
        QStringLiteral("Could not write the file '%1': %2.").arg(QDir::toNativeSeparators(path), why));
}

}  // namespace

#ifdef Q_OS_UNIX

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

// write may take only part of the bytes: of 10000 it may take 4096, and the loop goes on with the
// other 5904. A signal that arrives before anything was written (EINTR) just means another try.
// Empty bytes give true at once.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

}  // namespace

void writePrivateFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    if (target.isDir())
        throw cannotWrite(path, QStringLiteral("it is a folder"));
    // mkstemp creates the file with O_EXCL and mode 0600: nobody else can open it, now or later.
    QByteArray temp = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                                        + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw cannotWrite(path, systemReason(errno));
    ::fchmod(fd, S_IRUSR | S_IWUSR);  // whatever mkstemp's platform default, owner only

    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved before close, which may set errno itself.
    const int writeError = errno;
    // close stands first in the condition so that the descriptor is closed even after a failed
    // write.
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.constData());
        throw cannotWrite(path, systemReason(written ? errno : writeError));
    }
    // Both names lie in one folder, as rename needs in order to replace the destination in one
    // step.
    if (::rename(temp.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        throw cannotWrite(path, systemReason(error));
    }
    // The rename itself reaches the disk only with the folder.
    const int dir = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

#else

void writePrivateFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotWrite(path, file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Only commit replaces the destination; a short write skips it, and QSaveFile then drops its
    // temporary file.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw cannotWrite(path, file.errorString());
}

#endif

}  // namespace kestrine
