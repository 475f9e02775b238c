#pragma once
// A database file opened the way the record engine opens it: once, read-write, never created
// by accident, and checked for table Data with its seven fields before anyone relies on it.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/db/Recordset.h"

struct sqlite3;

namespace kestrine {

namespace detail {
struct Connection;
class WriteHooks;
}

class Recordset;

// A copy of an open database's image for a reader of its own, on any thread: the bytes of the
// database as SQLite keeps it, in memory from sqlite3_malloc64, wiped when the last holder lets
// go. A reader opens it read-only in an in-memory connection of its own (sqlite3_deserialize
// without handing it over).
class DatabaseImage {
public:
    DatabaseImage(unsigned char* data, long long size) : data_(data), size_(size) { }
    ~DatabaseImage();
    DatabaseImage(const DatabaseImage&) = delete;
    DatabaseImage& operator=(const DatabaseImage&) = delete;
    unsigned char* data() const { return data_; }
    long long size() const { return size_; }

private:
    unsigned char* data_;
    long long size_;
};

class Database {
public:
    enum class Access { ReadWrite, ReadOnly };
    // Checked: the file must pass SQLite's quick check and hold table Data with its fields.
    // Proven: the file passed Checked in this process a moment ago (open-and-bind proves a file
    // before the data control lets go of the one it shows); only table Data and its fields are
    // checked again, since the quick check walks the whole file.
    // Unchecked is for rebuilding a damaged file only: open it ReadOnly, read what can be read
    // through handle(), and never bind it.
    enum class Integrity { Checked, Proven, Unchecked };

    // Opens an existing database. A missing file (3024), an unreadable file (3051), anything
    // that is not a database (3343: also a folder, FIFO, socket, device or symlink loop, which
    // fail at once without waiting on them), a damaged one (3049, see damagedError), a file
    // without table Data (3078) or without one of its fields (3265) fails with an AppError and
    // leaves the file exactly as it was.
    static Database open(const QString& path, Access access = Access::ReadWrite,
                         Integrity integrity = Integrity::Checked);

    // Open and openRecordset in one go, as the data control does: the checks and the reading
    // of the key set share one read transaction. `integrity` is Checked or Proven.
    struct WithRecordset;
    static WithRecordset openWithRecordset(const QString& path, const QString& source = tableName(),
                                           Integrity integrity = Integrity::Checked);

    // Creates a new database holding an empty table Data of seven text fields. Refuses (3204)
    // when anything already exists at `path`; the file appears whole or not at all.
    static void createEmpty(const QString& path);

    // The seven fields of table Data, in the order the engine keeps them.
    static const QStringList& fieldNames();
    static QString tableName() { return QStringLiteral("Data"); }

    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    bool isOpen() const { return conn_ != nullptr; }
    QString name() const;  // the path it was opened with
    bool isReadOnly() const;

    // A dynaset over `source` (only "Data" exists in our files), positioned on its first row.
    // Recordsets keep the connection alive after this object is closed.
    std::unique_ptr<Recordset> openRecordset(const QString& source = tableName());

    // How long a write waits for another program's lock before failing with 3218.
    void setBusyTimeout(int milliseconds);

    // Writes through the engine's one write path: `body` runs in one IMMEDIATE transaction that
    // commits when it returns and rolls back when it throws, with the connection's write hooks
    // around it. `source` and `action` name the failure in an error's text.
    void write(const QString& source, const QString& action, const std::function<void(sqlite3*)>& body);

    // Adds hooks to run around every write of this connection (see detail::WriteHooks); false
    // when they are there already.
    bool addWriteHooks(const std::shared_ptr<detail::WriteHooks>& hooks);

    // Inside write(): gives the row just inserted into table Data its record id and its 'added'
    // history row, as every add of the engine does. Returns that history row's number (0 when
    // the history is not in use); a failure is reported as `source`'s.
    qint64 recordAdded(qint64 rowid, const QString& source);

    // False when this file's history could not be read at open (damaged, or missing and made
    // anew): the records work all the same, and the user should be told once. RecordHistory's
    // usable() says whether the history can be read now.
    bool historyUsable() const;
    // For a database that lives in memory while open (an encrypted file, which no second
    // connection can read from the disk): a copy of its image as it stands now, committed
    // changes included. Nothing for a plain file, which a reader opens itself. Throws AppError
    // (7) when the memory cannot be had.
    std::shared_ptr<const DatabaseImage> imageCopy() const;

    // The raw connection, for whole-file work such as an online backup. Do not change the
    // schema or the journal settings through it.
    sqlite3* handle() const;

    void close();

private:
    friend class RecordHistory;
    explicit Database(std::shared_ptr<detail::Connection> conn);
    std::shared_ptr<detail::Connection> conn_;
};

struct Database::WithRecordset {
    Database database;
    std::unique_ptr<Recordset> recordset;
};

// The engine's entry point under the name callers know it by.
inline Database OpenDatabase(const QString& path)
{
    return Database::open(path);
}

}  // namespace kestrine
