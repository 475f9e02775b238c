#pragma once
// One running copy per user. A lock file that names the holder's process: a copy that crashed
// leaves a stale lock, which the next start takes over.
#include <QLockFile>
#include <QString>
#include <memory>

namespace kestrine {

class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath = defaultLockPath());
    bool isAnotherRunning() const { return !owned_; }
    static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> lock_;
    bool owned_ = false;
};

}  // namespace kestrine
