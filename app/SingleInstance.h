#pragma once
// One running copy per user. The copy that runs holds a lock on a file, which it names by its
// process id; the lock is the system's and ends with the process, so a copy that crashed
// leaves nothing that could block the next start.
#include <QString>
#include <memory>

#ifdef Q_OS_WIN
#include <QLockFile>
#endif

namespace kestrine {

class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath = defaultLockPath());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool isAnotherRunning() const { return !owned_; }
    static QString defaultLockPath();

private:
#ifdef Q_OS_WIN
    std::unique_ptr<QLockFile> lock_;
#else
    int fd_ = -1;
#endif
    bool owned_ = false;
};

}  // namespace kestrine
