#pragma once
// Files that only their owner may read: a new file is created with mode 0600 (a new folder 0700)
// before the first byte goes in, so no other user can ever open it.
//
// A new file that replaces or takes a name is written whole before it has one. Where the system
// allows it (Linux: O_TMPFILE), it is written without any name in its destination's folder and
// linked in only once flushed, so a program killed meanwhile leaves nothing behind: no export of
// every password in clear text, no half copy of a database. Elsewhere it is written under a
// hidden temporary name beside its destination, ".NAME.XXXXXX.part", which the start-up sweep
// knows as ours. Either way the destination holds its old file or the whole new one.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

namespace kestrine {

// Throws AppError (number 75, path/file access) with the system's reason when the file cannot
// be written; the destination is then as it was.
void writePrivateFile(const QString& path, const QByteArray& bytes);

#ifdef Q_OS_UNIX

// A new owner-only file in the folder of its destination, empty until written. Each call returns
// 0 or the errno of its failure, so that each caller reports it in its own terms. Whatever has not
// taken its name when the object goes is gone with it.
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int create(const QString& destination);
    int fd() const { return fd_; }
    // True while it has no name at all (no temporary one either).
    bool unnamed() const { return fd_ >= 0 && tempPath_.isEmpty(); }
    // A name that opens this very file: its temporary name, or "/proc/self/fd/N" while it has
    // none (SQLite reaches that one through the new-file VFS of the record engine).
    QString path() const;
    // Flushes its bytes to the disk.
    int sync();
    // Writes all of `bytes` at its end, then flushes them to the disk.
    int writeAndSync(const QByteArray& bytes);
    // Gives it `destination`'s name over whatever is there, in one step.
    int replace(const QString& destination);
    // Gives it `destination`'s name only when nothing is there yet (EEXIST otherwise).
    int placeNew(const QString& destination);

private:
    int nameAt(const QString& target);
    int fd_ = -1;
    QString tempPath_;
};

// Gives `from` the second name `to`, never over an existing file (EEXIST); where the file system
// has no second names, `from` is renamed instead. Returns 0 or the errno.
int linkOrMove(const QString& from, const QString& to);

// Flushes a folder's entries (a new name) to the disk.
void syncFolderOf(const QString& path);

// Creates the folders that `path` needs with mode 0700 and `path` itself, empty, with mode 0600,
// where they are missing; what exists keeps its mode. Returns 0 or the errno.
int createPrivateFile(const QString& path);

// When this run of the program began.
QDateTime runStart();

// Removes the temporary files that an earlier run, killed while writing, left beside the
// database `databasePath`: only regular files of this user, named as ours, and older than
// `olderThan`. Returns how many were removed.
int removeStaleWorkFiles(const QString& databasePath, const QDateTime& olderThan = runStart());

// For tests: called with the destination when a written file is about to take its name.
void watchNaming(std::function<void(const QString& destination)> watch);

#endif

}  // namespace kestrine
