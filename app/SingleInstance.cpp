#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace kestrine {

QString SingleInstance::defaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/kestrine-%1.lock").arg(QDir::home().dirName());
}

#ifdef Q_OS_WIN

SingleInstance::SingleInstance(const QString& lockPath) : lock_(std::make_unique<QLockFile>(lockPath))
{
    // Only a lock whose process is gone counts as stale, never one merely old.
    lock_->setStaleLockTime(0);
    owned_ = lock_->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

#else

// flock rather than a lock file's contents: nothing is synced to disk on every start, and no
// process id has to be judged alive or reused. A file that cannot be opened or locked counts
// as another copy's, as it always has. A link in the lock's place is never followed (the
// fallback folder is shared with other users).
SingleInstance::SingleInstance(const QString& lockPath)
{
    fd_ = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    owned_ = true;
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    if (::ftruncate(fd_, 0) == 0)
        [[maybe_unused]] const ssize_t written = ::pwrite(fd_, holder.constData(), size_t(holder.size()), 0);
}

// The file stays: removing it could let a copy starting just now lock a file that no longer
// has the name the next one opens.
SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        ::close(fd_);
}

#endif

}  // namespace kestrine
