#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "platform/Errors.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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

// Taken when the program's code is loaded, before anything it runs can write a file.
const QDateTime kRunStart = QDateTime::currentDateTimeUtc();

std::function<void(const QString&)>& namingWatch()
{
    static std::function<void(const QString&)> watch;
    return watch;
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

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

// The hidden temporary name beside `destination`, with `random` for the six X.
QString tempName(const QString& destination, const QString& random)
{
    const QFileInfo info(destination);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + random
           + QStringLiteral(".part");
}

QString randomSix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < 6; ++i)
        text += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return text;
}

}  // namespace

NewFile::~NewFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!tempPath_.isEmpty()) {
        ::unlink(native(tempPath_).constData());
        ::unlink(native(tempPath_ + QStringLiteral("-journal")).constData());
    }
}

int NewFile::create(const QString& destination)
{
    const QFileInfo info(destination);
    if (info.isDir())
        return EISDIR;
#ifdef O_TMPFILE
    fd_ = ::open(native(info.absolutePath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd_ >= 0) {
        // It takes its name through /proc; without /proc it could never have one.
        if (::access(native(path()).constData(), F_OK) == 0) {
            ::fchmod(fd_, S_IRUSR | S_IWUSR);
            return 0;
        }
        ::close(fd_);
        fd_ = -1;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return errno;  // no folder, no permission, no space: a named file would fare no better
    }
#endif
    // No files without names on this file system: one under a hidden name, created with
    // O_EXCL and mode 0600 by mkstemps.
    QByteArray name = native(tempName(destination, QStringLiteral("XXXXXX")));
    fd_ = ::mkstemps(name.data(), 5);
    if (fd_ < 0)
        return errno;
    ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
    ::fchmod(fd_, S_IRUSR | S_IWUSR);
    tempPath_ = QFile::decodeName(name);
    return 0;
}

QString NewFile::path() const
{
    return tempPath_.isEmpty() ? QStringLiteral("/proc/self/fd/%1").arg(fd_) : tempPath_;
}

int NewFile::sync()
{
    // A journal left by an abandoned first attempt must not follow the file to its name.
    if (!tempPath_.isEmpty())
        ::unlink(native(tempPath_ + QStringLiteral("-journal")).constData());
    return ::fsync(fd_) == 0 ? 0 : errno;
}

int NewFile::writeAndSync(const QByteArray& bytes)
{
    errno = 0;
    if (!writeAll(fd_, bytes))
        return errno != 0 ? errno : EIO;
    return sync();
}

int NewFile::nameAt(const QString& target)
{
    if (namingWatch())
        namingWatch()(target);
    if (!tempPath_.isEmpty()) {
        const int error = linkOrMove(tempPath_, target);
        if (error == 0) {
            ::unlink(native(tempPath_).constData());  // gone already where it was a rename
            tempPath_.clear();
        }
        return error;
    }
    if (::linkat(AT_FDCWD, native(path()).constData(), AT_FDCWD, native(target).constData(), AT_SYMLINK_FOLLOW)
        == 0)
        return 0;
    return errno;
}

int NewFile::replace(const QString& destination)
{
    if (fd_ < 0)
        return EBADF;
    if (unnamed()) {
        // A name of its own beside the destination first: rename is the one step that replaces.
        for (int attempt = 0;; ++attempt) {
            const QString temp = tempName(destination, randomSix());
            const int error = nameAt(temp);
            if (error == 0) {
                tempPath_ = temp;
                break;
            }
            if (error != EEXIST || attempt == 100)
                return error;
        }
    } else if (namingWatch()) {
        namingWatch()(destination);
    }
    if (::rename(native(tempPath_).constData(), native(destination).constData()) != 0)
        return errno;
    tempPath_.clear();
    syncFolderOf(destination);
    return 0;
}

int NewFile::placeNew(const QString& destination)
{
    if (fd_ < 0)
        return EBADF;
    const int error = nameAt(destination);
    if (error == 0)
        syncFolderOf(destination);
    return error;
}

int linkOrMove(const QString& from, const QString& to)
{
    // A second name is given atomically and never over an existing file.
    if (::link(native(from).constData(), native(to).constData()) == 0)
        return 0;
    const int error = errno;
    if (error != EPERM && error != ENOTSUP && error != EXDEV && error != EMLINK)
        return error;
    // No hard links here (some removable and network disks).
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return EEXIST;
    return ::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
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

int createPrivateFile(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    QString made;
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        made += QLatin1Char('/') + part;
        struct stat st;
        if (::stat(native(made).constData(), &st) == 0)
            continue;
        if (::mkdir(native(made).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return errno;
    }
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno == EEXIST ? 0 : errno;
    ::close(fd);
    return 0;
}

QDateTime runStart()
{
    return kRunStart;
}

int removeStaleWorkFiles(const QString& databasePath, const QDateTime& olderThan)
{
    const QFileInfo database(databasePath);
    // Ours and nothing else: a new file's hidden name (with the journal SQLite may have put
    // beside it), an export's hidden name from before the file had no name, and an empty
    // database under construction at its first start.
    const QRegularExpression ours(
        QStringLiteral(
            "^(\\..+\\.[A-Za-z0-9]{6}\\.part(-journal)?|\\..+\\.[cC][sS][vV]\\.[A-Za-z0-9]{6}|%1\\.new-[0-9]+"
            "(-journal)?)$")
            .arg(QRegularExpression::escape(database.fileName())));
    const qint64 before = olderThan.toMSecsSinceEpoch();
    int removed = 0;
    DIR* dir = ::opendir(native(database.absolutePath()).constData());
    if (!dir)
        return 0;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!ours.match(name).hasMatch())
            continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::geteuid())
            continue;
        const qint64 changed = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        if (changed >= before)
            continue;  // written during this run: perhaps still being written
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

void watchNaming(std::function<void(const QString& destination)> watch)
{
    namingWatch() = std::move(watch);
}

void writePrivateFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    if (target.isDir())
        throw cannotWrite(path, QStringLiteral("it is a folder"));
    NewFile file;
    int error = file.create(path);
    if (error == 0)
        error = file.writeAndSync(bytes);
    if (error == 0) {
        // Straight to its name when the name is free, so that it never has another one.
        const QString destination = target.absoluteFilePath();
        error = target.exists() || target.isSymLink() ? EEXIST : file.placeNew(destination);
        if (error == EEXIST)
            error = file.replace(destination);
    }
    if (error != 0)
        throw cannotWrite(path, systemReason(error));
}

#else

void writePrivateFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotWrite(path, file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw cannotWrite(path, file.errorString());
}

#endif

}  // namespace kestrine
