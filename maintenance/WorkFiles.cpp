/*
 * Classifies paths before whole-file work and puts finished files under their chosen names. The
 * two require functions turn the result of fileKind into errors, while TempBeside wraps a NewFile
 * that is created first, written through its path, flushed by finish and then named by replace or
 * placeNew. File operations here report failure as an errno value, with 0 for success, which
 * becomes an AppError.
 */
#include "maintenance/WorkFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    // Errors not listed below, such as EIO, stay a disk error. A full disk and an exceeded quota
    // share one number, as do the permission errors and a read-only file system.
    int number = dberr::DiskError;
    if (error == ENOSPC || error == EDQUOT)
        number = dberr::DiskFull;
    else if (error == EACCES || error == EPERM || error == EROFS)
        number = dberr::CannotOpen;
    else if (error == EEXIST)
        number = dberr::DatabaseExists;
    return AppError(number, kEngineSource, QStringLiteral("Could not %1 '%2': %3.").arg(action, path, detail));
}

}  // namespace

FileKind fileKind(const QString& path)
{
    // The explicit length of 16 takes in the closing zero byte, which is part of the header;
    // without the length the array would stop at 15.
    static const QByteArray magic("SQLite format 3\0", 16);
    struct stat st;
    // ENOTDIR means a parent in the path is not a folder, so the file cannot exist either. Other
    // failures, such as a folder that may not be searched, do not prove absence and count as
    // NotRegular.
    if (::stat(native(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::NotRegular;
    // Tested before the open below, since opening a FIFO for reading can wait for a writer.
    if (!S_ISREG(st.st_mode))
        return FileKind::NotRegular;  // a folder, a FIFO, a device: nothing to read whole
    if (st.st_size == 0)
        return FileKind::Empty;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::NotRegular;
    // A file shorter than the header, say 10 bytes, gives a shorter array that cannot match, so it
    // needs no length check of its own.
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
    // Empty files and files that are not databases pass here, unlike in requireDatabaseFile,
    // because only readable bytes matter.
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

TempBeside::TempBeside(const QString& destination) : destination_(destination)
{
    if (const int error = file_.create(destination))
        throw AppError(dberr::CannotOpen, kEngineSource,
                       QStringLiteral("Could not write in the folder of '%1': %2.")
                           .arg(destination, QString::fromLocal8Bit(strerror(error))));
}

TempBeside::~TempBeside() = default;

void TempBeside::finish()
{
    // Comes before replace or placeNew, so that after a power loss the chosen name does not stand
    // for data that never reached the disk.
    if (const int error = file_.sync())
        throw fileError(error, QStringLiteral("write"), destination_);
}

void TempBeside::replace(const QString& destination)
{
    if (const int error = file_.replace(destination))
        throw fileError(error, QStringLiteral("write"), destination);
}

void TempBeside::placeNew(const QString& destination)
{
    const int error = file_.placeNew(destination);
    // Taken out ahead of fileError to give a plainer sentence; the error number is the same either
    // way.
    if (error == EEXIST)
        throw AppError(dberr::DatabaseExists, kEngineSource,
                       QStringLiteral("Database '%1' already exists.").arg(destination));
    if (error != 0)
        throw fileError(error, QStringLiteral("write"), destination);
}

void keepUnder(const QString& from, const QString& to)
{
    // The existence test is left to this call's own result; a separate check beforehand could be
    // outdated by the time the name is taken.
    const int error = linkOrMove(from, to);
    if (error == EEXIST)
        throw AppError(dberr::DatabaseExists, kEngineSource,
                       QStringLiteral("Database '%1' already exists.").arg(to));
    if (error != 0)
        throw fileError(error, QStringLiteral("write"), to);
}

}  // namespace kestrine
