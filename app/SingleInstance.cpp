#include "app/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace kestrine {

QString SingleInstance::defaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/kestrine-%1.lock").arg(QDir::home().dirName());
}

SingleInstance::SingleInstance(const QString& lockPath) : lock_(std::make_unique<QLockFile>(lockPath))
{
    // Only a lock whose process is gone counts as stale, never one merely old.
    lock_->setStaleLockTime(0);
    owned_ = lock_->tryLock(0);
}

}  // namespace kestrine
