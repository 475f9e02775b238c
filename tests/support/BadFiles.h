#pragma once
// Every kind of bad database file a user can point the program at, made with the raw file
// system and SQLite API, and a snapshot of what lies at a path that never opens a FIFO.
#include "support/FileBytes.h"
#include "support/RawSqlite.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace badfile {

// The error each kind fails with when opened: 3024 not found, 3343 not a database, 3049
// damaged, 3078 no table Data, 3265 a field missing.
struct Kind {
    const char* name;
    int error;
};

inline const QList<Kind>& kinds()
{
    static const QList<Kind> list = {
        {"missing", 3024},       {"dangling symlink", 3024},
        {"empty file", 3343},    {"random bytes", 3343},
        {"short text", 3343},    {"header only", 3049},
        {"folder", 3343},        {"FIFO", 3343},
        {"socket", 3343},        {"device", 3343},
        {"symlink loop", 3343},  {"truncated", 3049},
        {"damaged page", 3049},  {"damaged schema", 3049},
        {"no table Data", 3078}, {"Data is a view", 3078},
        {"field missing", 3265},
    };
    return list;
}

// A whole database of `rows` records, each with a comment of `commentSize` characters (no login
// name or password, which would need the cipher).
inline void writeWhole(const QString& path, int rows, int commentSize = 40)
{
    const QString comment(commentSize, QLatin1Char('c'));
    QList<QVariantList> records;
    for (int i = 0; i < rows; ++i)
        records.append({"Ann", QStringLiteral("site %1").arg(i), QVariant(), QVariant(), "http://example.org",
                        "Mail", comment});
    rawsql::writeData(path, records);
}

inline void writeSchema(const QString& path, const char* sql)
{
    rawsql::Connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).mustExec(QString::fromUtf8(sql));
}

// Overwrites `length` bytes at `offset` with a fixed pattern.
inline void scribble(const QString& path, qint64 offset, int length)
{
    QByteArray b = fileBytes(path);
    for (int i = 0; i < length && offset + i < b.size(); ++i)
        b[offset + i] = char((i * 7919 + 13) % 251);
    writeFileBytes(path, b);
}

// Makes the bad thing `kind` at `path`; `scratch` is a folder for helper files.
inline void make(const QString& kind, const QString& path, const QString& scratch)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == "missing") {
    } else if (kind == "dangling symlink") {
        QFile::link(scratch + "/nowhere.mdb", path);
    } else if (kind == "empty file") {
        writeFileBytes(path, {});
    } else if (kind == "random bytes") {
        QByteArray b(8192, Qt::Uninitialized);
        for (int i = 0; i < b.size(); ++i)
            b[i] = char((i * 7919 + 13) % 251);
        writeFileBytes(path, b);
    } else if (kind == "short text") {
        writeFileBytes(path, "not a database\n");
    } else if (kind == "header only") {
        writeWhole(scratch + "/whole.mdb", 3);
        writeFileBytes(path, fileBytes(scratch + "/whole.mdb").left(100));
    } else if (kind == "folder") {
        QDir().mkdir(path);
    } else if (kind == "FIFO") {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == "socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(native.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);  // the socket file stays
    } else if (kind == "device") {
        QVERIFY(QFile::link("/dev/null", path));
    } else if (kind == "symlink loop") {
        QVERIFY(QFile::link(path + ".other", path));
        QVERIFY(QFile::link(path, path + ".other"));
    } else if (kind == "truncated") {
        writeWhole(scratch + "/whole.mdb", 200, 1000);
        const QByteArray whole = fileBytes(scratch + "/whole.mdb");
        writeFileBytes(path, whole.left(whole.size() / 2));
    } else if (kind == "damaged page") {
        // 400 records, 600 bytes overwritten inside the table's pages.
        writeWhole(path, 400);
        scribble(path, 8200, 600);
    } else if (kind == "damaged schema") {
        writeWhole(path, 20);
        scribble(path, 100, 3900);  // page 1 past the file header holds the schema
    } else if (kind == "no table Data") {
        writeSchema(path, "CREATE TABLE Other (UserName TEXT)");
    } else if (kind == "Data is a view") {
        writeSchema(path,
                    "CREATE TABLE Other (UserName TEXT, WebSiteName TEXT, LoginName TEXT, Password TEXT, "
                    "WebSiteAdd TEXT, TypeSite TEXT, Comments TEXT); "
                    "CREATE VIEW Data AS SELECT * FROM Other");
    } else if (kind == "field missing") {
        writeSchema(path, "CREATE TABLE Data (UserName TEXT, WebSiteName TEXT, LoginName TEXT, "
                          "WebSiteAdd TEXT, TypeSite TEXT, Comments TEXT)");
    } else {
        QFAIL(qPrintable("unknown bad-file kind " + kind));
    }
}

// What lies at `path`: its type from lstat, a symlink's target, a regular file's bytes. A FIFO
// or socket is never opened.
inline QByteArray snapshot(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "absent";
    if (S_ISLNK(st.st_mode))
        return "link to " + QFile::encodeName(QFile::symLinkTarget(path));
    if (S_ISREG(st.st_mode))
        return "file " + fileBytes(path);
    return "type " + QByteArray::number(st.st_mode & S_IFMT);
}

// The names in a folder, so a test can see that nothing (a journal, a new database) appeared.
inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
}

// Should an open wait on a FIFO, this gives it a writer after a few seconds so the test ends
// and fails instead of hanging; `fired` tells whether it had to.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& path) : path_(QFile::encodeName(path))
    {
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (cv_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; }))
                return;
            fired = true;
            while (!done_) {
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
                cv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
            }
        });
    }
    ~FifoWatchdog() { stop(); }
    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    std::atomic<bool> fired {false};

private:
    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace badfile
