#include "sync/ChangedFile.h"

#include "platform/db/SealedFile.h"
#include "platform/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrine {

namespace {

const QString kSource = QStringLiteral("Merge");

bool sameInode(const FileStamp& a, const FileStamp& b)
{
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

}  // namespace

FileStamp stampOf(const QString& path)
{
    FileStamp stamp;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return stamp;
}

ChangedFileGuard::ChangedFileGuard(Database& database)
    : db_(database.handle()), path_(database.name()), expected_(stampOf(path_)), ours_(expected_)
{
    dataVersion_ = dataVersion();
    const char* file = sqlite3_db_filename(db_, "main");
    // An image given to SQLite whole (an encrypted file) lives in its "memdb" file system.
    sqlite3_vfs* vfs = nullptr;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_VFS_POINTER, &vfs);
    inMemory_ = !file || !*file || (vfs && qstrcmp(vfs->zName, "memdb") == 0);
    if (!inMemory_)
        keepSecondName();
    else
        header_ = headerOnDisk();
}

ChangedFileGuard::~ChangedFileGuard()
{
    if (!secondName_.isEmpty())
        QFile::remove(secondName_);
}

// The second name lives in the cache folder, out of the synced folder, where the cache is on the
// same disk; otherwise hidden beside the file.
void ChangedFileGuard::keepSecondName()
{
#ifdef Q_OS_UNIX
    if (!ours_.exists)
        return;
    const QString leaf = QStringLiteral("kestrine-open-%1-%2-%3.mdb")
                             .arg(ours_.device)
                             .arg(ours_.inode)
                             .arg(QCoreApplication::applicationPid());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QStringList candidates;
    if (!cache.isEmpty() && QDir().mkpath(cache)) {
        candidates << QDir(cache).filePath(leaf);
        // Second names a killed run left behind still hold a database: they go.
        const QDir folder(cache);
        for (const QString& name : folder.entryList({QStringLiteral("kestrine-open-*.mdb")}, QDir::Files)) {
            const qint64 pid = name.section(QLatin1Char('-'), -1).section(QLatin1Char('.'), 0, 0).toLongLong();
            if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
                QFile::remove(folder.filePath(name));
        }
    }
    candidates << QFileInfo(path_).absoluteDir().filePath(QLatin1Char('.') + leaf);
    for (const QString& candidate : candidates) {
        QFile::remove(candidate);
        if (::link(QFile::encodeName(path_).constData(), QFile::encodeName(candidate).constData()) == 0
            && sameInode(stampOf(candidate), ours_)) {
            secondName_ = candidate;
            return;
        }
    }
#endif
}

std::shared_ptr<ChangedFileGuard> ChangedFileGuard::attach(Database& database)
{
    auto guard = std::make_shared<ChangedFileGuard>(database);
    database.addWriteHooks(guard);
    return guard;
}

bool ChangedFileGuard::guards(const Database& database) const
{
    return database.handle() == db_ && database.name() == path_;
}

qint64 ChangedFileGuard::dataVersion() const
{
    sqlite3_stmt* s = nullptr;
    qint64 version = 0;
    if (sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &s, nullptr) == SQLITE_OK
        && sqlite3_step(s) == SQLITE_ROW)
        version = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return version;
}

QByteArray ChangedFileGuard::headerOnDisk() const
{
    QFile file(path_);
    // An encrypted file's clear header is new with every sealing of the file.
    return file.open(QIODevice::ReadOnly) ? file.read(sealed::kHeaderSize) : QByteArray();
}

ChangedFileGuard::Found ChangedFileGuard::check()
{
    const FileStamp now = stampOf(path_);
    if (!now.exists)
        return Found::Gone;
    // Our connection holds no file to read anew: whatever changed on disk is another program's
    // version, to be merged before we write ours over it.
    if (inMemory_)
        return now == expected_ && headerOnDisk() == header_ ? Found::Same : Found::Replaced;
    if (!sameInode(now, expected_))
        return Found::Replaced;
    const qint64 version = dataVersion();
    if (now == expected_ && version == dataVersion_)
        return Found::Same;
    // Another program wrote the same file through SQLite: our connection reads its pages anew.
    expected_ = now;
    dataVersion_ = version;
    return Found::WrittenInPlace;
}

MergeReport ChangedFileGuard::takeInChanges(Database& database, bool* reopen)
{
    lastReport_ = {};
    if (reopen)
        *reopen = false;
    if (check() != Found::Replaced)
        return lastReport_;
    // A file held in memory is sealed anew by the write that merges it.
    if (reopen && !inMemory_) {
        Database theirs = Database::open(path_, Database::Access::ReadOnly, Database::Integrity::Checked);
        sqlite3_exec(theirs.handle(), "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        const MergeReport ofOurs = detail::mergeConnections(theirs.handle(), db_, false);
        MergeReport incoming;
        if (!ofOurs.writes())
            incoming = detail::mergeConnections(db_, theirs.handle(), false);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(theirs.handle(), "COMMIT", nullptr, nullptr, nullptr);
        if (!ofOurs.writes()) {
            *reopen = true;
            return incoming;
        }
    }
    database.write(kSource, QStringLiteral("take in the changed file"), [](sqlite3*) {});
    return lastReport_;
}

void ChangedFileGuard::beforeWrite(detail::Connection& conn)
{
    if (busy_ || check() != Found::Replaced)
        return;
    lastReport_ = takeIn(conn);
}

MergeReport ChangedFileGuard::takeIn(detail::Connection& conn)
{
    const QFileInfo info(path_);
    const QString incoming = info.absoluteDir().filePath(
        QStringLiteral(".%1.kestrine-incoming-%2").arg(info.fileName()).arg(QCoreApplication::applicationPid()));
    if (inMemory_) {
        // The other version is read under a name of its own, so a sync engine replacing the file
        // again meanwhile cannot give us half of it; our write then seals both over it.
        QFile::remove(incoming);
        if (::link(QFile::encodeName(path_).constData(), QFile::encodeName(incoming).constData()) != 0)
            throw AppError(dberr::CannotOpen, kSource,
                           QStringLiteral("Could not take in the changed database '%1': %2.")
                               .arg(path_, QString::fromLocal8Bit(strerror(errno))));
        struct Remove {
            QString path;
            ~Remove() { QFile::remove(path); }
        } remove {incoming};
        return mergeIn(conn, incoming);
    }
    if (secondName_.isEmpty() || !sameInode(stampOf(secondName_), ours_))
        throw AppError(
            dberr::ReadOnly, kSource,
            QStringLiteral("The database '%1' was replaced by another program while it was open. Open "
                           "it again to see its records; your change was not saved.")
                .arg(path_));
    // The new file keeps a name of its own while ours takes the database's name back; the name
    // is never without a file.
    QFile::remove(incoming);
    const auto fail = [&](const QString& why) {
        return AppError(dberr::CannotOpen, kSource,
                        QStringLiteral("Could not take in the changed database '%1': %2.").arg(path_, why));
    };
    if (::link(QFile::encodeName(path_).constData(), QFile::encodeName(incoming).constData()) != 0)
        throw fail(QString::fromLocal8Bit(strerror(errno)));
    if (::rename(QFile::encodeName(secondName_).constData(), QFile::encodeName(path_).constData()) != 0) {
        const int error = errno;
        QFile::remove(incoming);
        throw fail(QString::fromLocal8Bit(strerror(error)));
    }
    secondName_.clear();
    keepSecondName();
    expected_ = stampOf(path_);

    MergeReport report;
    try {
        report = mergeIn(conn, incoming);
    } catch (...) {
        // Not merged: the other version stays beside the database as a conflicted copy would.
        QFile::rename(incoming,
                      info.absoluteDir().filePath(
                          QStringLiteral("%1 (replaced copy).%2").arg(info.completeBaseName(), info.suffix())));
        throw;
    }
    QFile::remove(incoming);
    return report;
}

MergeReport ChangedFileGuard::mergeIn(detail::Connection& conn, const QString& from)
{
    busy_ = true;
    MergeReport report;
    try {
        CopyOpener opener(path_, askPassword);
        Database theirs = opener.open(from, path_);
        detail::writeTransaction(conn, kSource, QStringLiteral("take in the changed file"), [&] {
            if (sqlite3_exec(theirs.handle(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
                throw detail::sqliteError(theirs.handle(), sqlite3_errcode(theirs.handle()), kSource,
                                          QStringLiteral("read the changed file"), path_);
            report = detail::mergeConnections(conn.db, theirs.handle(), true);
            sqlite3_exec(theirs.handle(), "COMMIT", nullptr, nullptr, nullptr);
        });
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
    if (merged)
        merged(report);
    return report;
}

void ChangedFileGuard::afterCommit(detail::Connection&)
{
    const FileStamp now = stampOf(path_);
    // A database in memory was just written out whole, perhaps as a new file: that is ours.
    if (inMemory_ || sameInode(now, ours_)) {
        expected_ = now;
        dataVersion_ = dataVersion();
    }
    if (inMemory_)
        header_ = headerOnDisk();
}

}  // namespace kestrine
