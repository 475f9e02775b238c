#include "maintenance/WorkFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "maintenance/DatabaseFiles.h"
#include "platform/db/DbErrors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrine {

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

AppError fileError(int error, const QString& action, const QString& path)
{
    const QString detail = QString::fromLocal8Bit(strerror(error));
    int number = dberr::DiskError;
    if (error == ENOSPC || error == EDQUOT)
        number = dberr::DiskFull;
    else if (error == EACCES || error == EPERM || error == EROFS)
        number = dberr::CannotOpen;
    else if (error == EEXIST)
        number = dberr::DatabaseExists;
    return AppError(number, kEngineSource, QStringLiteral("Could not %1 '%2': %3.").arg(action, path, detail));
}

void syncFile(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw fileError(errno, QStringLiteral("write"), path);
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        throw fileError(error, QStringLiteral("write"), path);
}

void removeWithJournal(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

}  // namespace

FileKind fileKind(const QString& path)
{
    static const QByteArray magic("SQLite format 3\0", 16);
    struct stat st;
    if (::stat(native(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::NotRegular;
    if (!S_ISREG(st.st_mode))
        return FileKind::NotRegular;  // a folder, a FIFO, a device: nothing to read whole
    if (st.st_size == 0)
        return FileKind::Empty;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::NotRegular;
    return file.read(magic.size()) == magic ? FileKind::Database : FileKind::NotDatabase;
}

void requireRegularFile(const QString& path)
{
    switch (fileKind(path)) {
    case FileKind::Missing:
        throw AppError(dberr::FileNotFound, kEngineSource,
                       QStringLiteral("Could not find file '%1'.").arg(path));
    case FileKind::NotRegular:
        throw AppError(dberr::CannotOpen, kEngineSource,
                       QStringLiteral("Could not open '%1': it is not a file that can be copied.").arg(path));
    default: return;
    }
}

void requireDatabaseFile(const QString& path)
{
    switch (fileKind(path)) {
    case FileKind::Missing:
        throw AppError(dberr::FileNotFound, kEngineSource,
                       QStringLiteral("Could not find file '%1'.").arg(path));
    case FileKind::Database: return;
    default:
        throw AppError(
            dberr::UnrecognisedFormat, kEngineSource,
            QStringLiteral("Unrecognized database format '%1': it is not a database file.").arg(path));
    }
}

TempBeside::TempBeside(const QString& destination)
{
    const QFileInfo info(destination);
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                        + QStringLiteral(".XXXXXX.part"));
    file.setAutoRemove(false);
    if (!file.open())
        throw AppError(
            dberr::CannotOpen, kEngineSource,
            QStringLiteral("Could not write in the folder of '%1': %2.").arg(destination, file.errorString()));
    path_ = file.fileName();
}

TempBeside::~TempBeside()
{
    if (!released_)
        removeWithJournal(path_);
}

void TempBeside::finish(const QString& permissionsOf)
{
    // A journal left by an abandoned first attempt must not follow the file to its name.
    QFile::remove(path_ + QStringLiteral("-journal"));
    syncFile(path_);
    struct stat st;
    if (::stat(native(permissionsOf).constData(), &st) == 0)
        ::chmod(native(path_).constData(), st.st_mode & 07777);
}

void TempBeside::replace(const QString& destination)
{
    if (::rename(native(path_).constData(), native(destination).constData()) != 0)
        throw fileError(errno, QStringLiteral("write"), destination);
    released_ = true;
    syncFolderOf(destination);
}

void TempBeside::placeNew(const QString& destination)
{
    keepUnder(path_, destination);
    QFile::remove(path_);  // gone already where the second name was a rename
    released_ = true;
    syncFolderOf(destination);
}

void keepUnder(const QString& from, const QString& to)
{
    // A second name is given atomically and never over an existing file.
    if (::link(native(from).constData(), native(to).constData()) == 0)
        return;
    const int error = errno;
    if (error == EEXIST)
        throw AppError(dberr::DatabaseExists, kEngineSource,
                       QStringLiteral("Database '%1' already exists.").arg(to));
    if (error != EPERM && error != ENOTSUP && error != EXDEV && error != EMLINK)
        throw fileError(error, QStringLiteral("write"), to);
    // No hard links here (some removable and network disks).
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        throw AppError(dberr::DatabaseExists, kEngineSource,
                       QStringLiteral("Database '%1' already exists.").arg(to));
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        throw fileError(errno, QStringLiteral("write"), to);
}

void syncFolderOf(const QString& path)
{
    const int fd = ::open(native(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace kestrine
