#pragma once
// Whether the database file on disk is still the one opened, checked before every write and
// when the main window becomes active: the file's device, inode, size and modification time,
// and SQLite's data_version of our own connection. A sync engine replaces the file by renaming
// its own version over it; our connection then holds the old file, which SQLite no longer
// writes once it lost its name. So the guard keeps a second name of the file opened (a hard
// link in the cache folder, or hidden beside the file where the cache is on another disk):
// before the next write our file takes its name back, the new file's records are merged into it
// and the save applies on top of both, so nothing of either side is lost. A file held in memory
// and written out whole (an encrypted one) is compared by its stamp and its clear header with
// what we last wrote, and any change to it counts as a replacement: the new file is merged in
// before the write, which then seals both into the file. One sealed under another password
// cannot be opened (sync/SealedCopy.h), so the write fails and nothing is written. Widget-free.
#include <QString>
#include <functional>
#include <memory>

#include "platform/db/SqliteUtil.h"
#include "sync/RecordMerge.h"
#include "sync/SealedCopy.h"

namespace kestrine {

class Database;

struct FileStamp {
    quint64 device = 0, inode = 0;
    qint64 size = -1, modifiedNs = 0;
    bool exists = false;
    bool operator==(const FileStamp&) const = default;
};
FileStamp stampOf(const QString& path);

class ChangedFileGuard : public detail::WriteHooks {
public:
    enum class Found { Same, WrittenInPlace, Replaced, Gone };

    // Takes the file's stamp as it is now; installed on the database's writes by attach().
    explicit ChangedFileGuard(Database& database);
    ~ChangedFileGuard() override;
    ChangedFileGuard(const ChangedFileGuard&) = delete;
    ChangedFileGuard& operator=(const ChangedFileGuard&) = delete;
    // Guards `database` (again after it was opened anew); the guard follows it from then on.
    static std::shared_ptr<ChangedFileGuard> attach(Database& database);

    // Compares the file on disk with what we last wrote or saw. Cheap: one stat and one pragma.
    Found check();
    // When the file was replaced: merges it in and puts ours back under its name, through an
    // empty write of `database` (the one guarded). The report says what came in. When the file
    // on disk already holds everything of ours, nothing is written and `reopen` is set: open it
    // afresh to follow it (putting ours back would only send the same records round again).
    MergeReport takeInChanges(Database& database, bool* reopen = nullptr);
    // Whether this guard watches the writes of that database's connection.
    bool guards(const Database& database) const;

    // Told of every merge the guard made, before a write or at takeInChanges.
    std::function<void(const MergeReport&)> merged;
    // Asked for the database's password when a replaced encrypted file has a salt of its own.
    CopyOpener::Ask askPassword;

    void beforeWrite(detail::Connection& conn) override;
    void afterCommit(detail::Connection& conn) override;

private:
    MergeReport takeIn(detail::Connection& conn);
    MergeReport mergeIn(detail::Connection& conn, const QString& from);
    void keepSecondName();
    qint64 dataVersion() const;
    QByteArray headerOnDisk() const;

    sqlite3* db_ = nullptr;
    QString path_;
    MergeReport lastReport_;
    FileStamp expected_;  // the file at path_ as we last wrote or saw it
    FileStamp ours_;  // the file our connection writes
    QString secondName_;  // a hard link to it; empty when none could be made
    qint64 dataVersion_ = 0;
    bool busy_ = false;
    bool inMemory_ = false;  // the connection holds the file in memory and writes it out whole
    QByteArray header_;  // for one held in memory: the clear header of the file we last wrote or saw
};

}  // namespace kestrine
