#include "platform/db/Database.h"

#include "platform/PrivateFile.h"
#include "platform/db/DbErrors.h"
#include "platform/db/HistoryStore.h"
#include "platform/db/NewFileVfs.h"
#include "platform/db/Recordset.h"
#include "platform/db/SealedFile.h"
#include "platform/db/SqliteUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <sodium.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrine {

using detail::Connection;
using detail::sqliteError;

namespace {

const QString kSource = QStringLiteral("Database");

QString fileNotFoundText(const QString& path)
{
    return QStringLiteral("Could not find file '%1'.").arg(path);
}
QString cannotOpenFileText(const QString& path, const QString& reason)
{
    return QStringLiteral("Could not open the file '%1': %2.").arg(path, reason);
}
AppError noSuchTable(const QString& source)
{
    return AppError(dberr::TableNotFound, kSource,
                    QStringLiteral("The database has no table or query '%1'.").arg(source));
}

// Durability settings, applied to every connection we open for writing.
//
// journal_mode=DELETE: the rollback journal exists only while a write is in flight and is
// removed when it commits, so between writes (and always once closed) the database is this
// one file; a plain file copy, which maintenance makes while the program may still hold the
// file open, carries every committed record. WAL would keep committed rows in a -wal file
// beside it until a checkpoint, and a copy of the main file alone would silently lose them.
//
// synchronous=EXTRA: FULL syncs the journal before touching the database and the database
// before the commit; EXTRA also syncs the folder after the journal is unlinked, so that a
// power cut just after Update returns cannot bring the journal back and roll the commit back.
// A killed process needs none of this (the OS keeps written pages), a power cut needs all of it.
constexpr const char* kJournalPragma = "PRAGMA journal_mode=DELETE";
constexpr const char* kSyncPragma = "PRAGMA synchronous=EXTRA";

constexpr int kDefaultBusyTimeoutMs = 1000;

AppError openError(int number, const QString& text)
{
    return AppError(number, kSource, text);
}

// Runs one statement that needs no result beyond success.
void execOrThrow(sqlite3* db, const char* sql, const QString& action, const QString& path)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) { }
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(raw);
    if (rc != SQLITE_OK)
        throw sqliteError(db, rc, kSource, action, path);
}

AppError notADatabase(const QString& path)
{
    return openError(dberr::UnrecognisedFormat,
                     QStringLiteral("Unrecognized database format '%1': it is not a database file.").arg(path));
}

// The checks that need nothing but the file system, done before SQLite sees the file: SQLite
// would take an empty file for a new database and write to it, and opening a FIFO waits for a
// writer for ever. Anything but a regular file (a folder, FIFO, socket, device, a symlink loop)
// is refused as not a database. Returns the file's first 100 bytes (its header), which also
// tell whether the file was left in WAL mode.
QByteArray checkFile(const QString& path)
{
    static const QByteArray magic("SQLite format 3\0", 16);
    QByteArray header;
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw openError(dberr::FileNotFound, fileNotFoundText(path));
        if (error == ELOOP)
            throw notADatabase(path);
        throw openError(dberr::CannotOpen, cannotOpenFileText(path, QString::fromLocal8Bit(strerror(error))));
    }
    if (!S_ISREG(st.st_mode))
        throw notADatabase(path);
    // The name may have been swapped for a FIFO since the stat: O_NONBLOCK keeps that open from
    // waiting, and fstat on what was really opened decides.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw openError(dberr::FileNotFound, fileNotFoundText(path));
        if (error == ELOOP || error == ENXIO)
            throw notADatabase(path);
        throw openError(dberr::CannotOpen, cannotOpenFileText(path, QString::fromLocal8Bit(strerror(error))));
    }
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular) {
        header.resize(100);
        const ssize_t n = ::pread(fd, header.data(), 100, 0);
        header.resize(n > 0 ? qsizetype(n) : 0);
    }
    ::close(fd);
    if (!regular)
        throw notADatabase(path);
#else
    const QFileInfo info(path);
    if (!info.exists())
        throw openError(dberr::FileNotFound, fileNotFoundText(path));
    if (!info.isFile())
        throw notADatabase(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw openError(dberr::CannotOpen, cannotOpenFileText(path, file.errorString()));
    header = file.read(100);
#endif
    if (header.isEmpty())
        throw openError(dberr::UnrecognisedFormat,
                        QStringLiteral("Unrecognized database format '%1': the file is empty.").arg(path));
    if (sealed::hasMagic(header))
        return header;
    if (header.size() < 100 || !header.startsWith(magic))
        throw notADatabase(path);
    return header;
}

// SQLite's quick check: every page and cell of the file is walked (no index cross-check), so
// a damaged page is found before any of it could be shown as records. Damage that lies only in
// the history tables leaves the records usable: the file opens, its history marked damaged.
void checkIntegrity(sqlite3* db, const QString& path, detail::HistoryFound& found)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &raw, nullptr);
    QString verdict;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(raw);
        if (rc == SQLITE_ROW) {
            verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(raw);
    if (rc != SQLITE_OK)
        throw sqliteError(db, rc, kSource, QStringLiteral("open the database"), path);
    if (verdict == QLatin1String("ok"))
        return;
    rc = sqlite3_table_column_metadata(db, "main", "Data", nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr);
    if (rc == SQLITE_OK) {
        found = detail::findHistoryTables(db);
        if (detail::damageOnlyInHistory(db, found))
            return;
    }
    throw detail::damagedError(kSource, path, verdict);
}

// Table Data must exist with all seven fields; extra fields are left alone. The column
// metadata call answers from the loaded schema without preparing any statement, and refuses
// a view, which could not take our writes.
void checkSchema(sqlite3* db, const QString& path)
{
    int rc = sqlite3_table_column_metadata(db, "main", "Data", nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr);
    if (rc == SQLITE_ERROR)
        throw openError(dberr::TableNotFound,
                        QStringLiteral("The database '%1' has no table 'Data'.").arg(path));
    if (rc != SQLITE_OK)
        throw sqliteError(db, rc, kSource, QStringLiteral("open the database"), path);
    for (const QString& field : Database::fieldNames()) {
        rc = sqlite3_table_column_metadata(db, "main", "Data", field.toLatin1().constData(), nullptr, nullptr,
                                           nullptr, nullptr, nullptr);
        if (rc == SQLITE_ERROR)
            throw openError(
                dberr::FieldNotFound,
                QStringLiteral("Item not found in this collection: table 'Data' of '%1' has no field '%2'.")
                    .arg(path, field));
        if (rc != SQLITE_OK)
            throw sqliteError(db, rc, kSource, QStringLiteral("open the database"), path);
    }
}

}  // namespace

const QStringList& Database::fieldNames()
{
    static const QStringList names {
        QStringLiteral("UserName"), QStringLiteral("WebSiteName"), QStringLiteral("LoginName"),
        QStringLiteral("Password"), QStringLiteral("WebSiteAdd"),  QStringLiteral("TypeSite"),
        QStringLiteral("Comments"),
    };
    return names;
}

Database::Database(std::shared_ptr<detail::Connection> conn) : conn_(std::move(conn)) { }
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

namespace {

// Opens and checks the file, and leaves a read transaction open so that whatever the caller
// reads next (the key set) shares it: every transaction costs a round of locking calls.
// Starts the read transaction the open's checks and the key set share, checks the file and finds
// its history tables. data_version needs no schema, so it starts the transaction before the
// schema is loaded, and the schema is read inside it.
void checkOpened(Connection& conn, Database::Integrity integrity, detail::HistoryFound& found)
{
    const QString action = QStringLiteral("open the database");
    execOrThrow(conn.db, "BEGIN", action, conn.path);
    execOrThrow(conn.db, "PRAGMA data_version", action, conn.path);
    if (integrity == Database::Integrity::Checked)
        checkIntegrity(conn.db, conn.path, found);
    if (integrity != Database::Integrity::Unchecked) {
        checkSchema(conn.db, conn.path);
        const bool damaged = found.damaged;
        found = detail::findHistoryTables(conn.db);
        found.damaged = found.damaged || damaged;
        if (integrity == Database::Integrity::Proven)
            found.damaged = found.damaged || detail::rememberedHistoryVerdict(conn.path).damaged;
    }
}

std::shared_ptr<Connection> connectSealed(const QString& path, Database::Access access,
                                          Database::Integrity integrity, detail::HistoryFound& found);

std::shared_ptr<Connection> connect(const QString& path, Database::Access access, Database::Integrity integrity,
                                    QByteArray& header, detail::HistoryFound& found)
{
    header = checkFile(path);
    if (sealed::hasMagic(header)) {
        header.clear();
        return connectSealed(path, access, integrity, found);
    }

    auto conn = std::make_shared<Connection>();
    conn->path = path;
    conn->readOnly = access == Database::Access::ReadOnly;
    // Never SQLITE_OPEN_CREATE: a file that vanished between the check and here must not
    // come back as an empty database.
    const int flags = (conn->readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &conn->db, flags, nullptr);
    if (rc != SQLITE_OK)
        throw sqliteError(conn->db, rc, kSource, QStringLiteral("open the database"), path);
    sqlite3_extended_result_codes(conn->db, 1);
    // Files come from anywhere; their schema must not run functions with side effects.
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_busy_timeout(conn->db, kDefaultBusyTimeoutMs);

    checkOpened(*conn, integrity, found);
    return conn;
}

void finishOpen(Connection& conn, const QByteArray& header, const detail::HistoryFound& found,
                Database::Integrity integrity)
{
    const QString action = QStringLiteral("open the database");
    execOrThrow(conn.db, "COMMIT", action, conn.path);
    execOrThrow(conn.db, kSyncPragma, action, conn.path);
    // Header bytes 18 and 19 are 2 in a file left in WAL mode: bring it back to ours. If
    // another program holds it just now, our write transactions are still safe, so go on.
    const bool wal = header.size() >= 20 && (header.at(18) == 2 || header.at(19) == 2);
    if (wal && !conn.readOnly) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(conn.db, kJournalPragma, -1, &raw, nullptr) == SQLITE_OK)
            while (sqlite3_step(raw) == SQLITE_ROW) { }
        sqlite3_finalize(raw);
    }
    // Identity and history: set up for a file opened for writing; a file only read is left as
    // it is, its history read when it has one.
    if (integrity == Database::Integrity::Unchecked)
        return;
    if (!conn.readOnly)
        detail::prepareHistory(conn, found);
    else
        conn.historyUsable = found.identity && found.history && !found.damaged;
    if (integrity == Database::Integrity::Checked)
        detail::rememberHistoryVerdict(conn.path, {found.damaged, conn.historyLost});
    else
        conn.historyLost = conn.historyLost || detail::rememberedHistoryVerdict(conn.path).lost;
}

}  // namespace

namespace {

// An encrypted file lives in memory while open: its image, opened with the key that the login
// window or a password prompt left for it, and sealed anew into the file after every commit.
class SealedWriter : public detail::WriteHooks {
public:
    SealedWriter(QString path, std::shared_ptr<const sealed::FileKey> key)
        : path_(std::move(path)), key_(std::move(key))
    { }
    void afterCommit(Connection& conn) override
    {
        sqlite3_int64 size = 0;
        unsigned char* image = sqlite3_serialize(conn.db, "main", &size, SQLITE_SERIALIZE_NOCOPY);
        if (image) {
            sealed::writeFile(path_, *key_, image, std::size_t(size));
            return;
        }
        image = sqlite3_serialize(conn.db, "main", &size, 0);
        if (!image)
            throw AppError(dberr::OutOfMemory, kSource, QStringLiteral("Out of memory."));
        struct Free {
            unsigned char* p;
            sqlite3_int64 n;
            ~Free()
            {
                sodium_memzero(p, std::size_t(n));
                sqlite3_free(p);
            }
        } release {image, size};
        sealed::writeFile(path_, *key_, image, std::size_t(size));
    }

private:
    QString path_;
    std::shared_ptr<const sealed::FileKey> key_;
};

std::shared_ptr<Connection> connectSealed(const QString& path, Database::Access access,
                                          Database::Integrity integrity, detail::HistoryFound& found)
{
    const std::shared_ptr<const sealed::FileKey> key = sealed::rememberedKey(path);
    if (!key)
        throw sealed::passwordNeeded(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw openError(dberr::CannotOpen, cannotOpenFileText(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    const sealed::Image image = sealed::open(*key, bytes, path);

    auto conn = std::make_shared<Connection>();
    conn->path = path;
    conn->readOnly = access == Database::Access::ReadOnly;
    int rc = sqlite3_open_v2(":memory:", &conn->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_free(image.data);
        throw sqliteError(conn->db, rc, kSource, QStringLiteral("open the database"), path);
    }
    const unsigned flags = SQLITE_DESERIALIZE_FREEONCLOSE
                           | (conn->readOnly ? SQLITE_DESERIALIZE_READONLY : SQLITE_DESERIALIZE_RESIZEABLE);
    rc = sqlite3_deserialize(conn->db, "main", image.data, image.size, image.size, flags);
    if (rc != SQLITE_OK)
        throw sqliteError(conn->db, rc, kSource, QStringLiteral("open the database"), path);
    sqlite3_extended_result_codes(conn->db, 1);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (!conn->readOnly)
        conn->writeHooks.push_back(std::make_shared<SealedWriter>(path, key));

    checkOpened(*conn, integrity, found);
    return conn;
}

}  // namespace

DatabaseImage::~DatabaseImage()
{
    if (data_)
        sodium_memzero(data_, std::size_t(size_));
    sqlite3_free(data_);
}

std::shared_ptr<const DatabaseImage> Database::imageCopy() const
{
    if (!conn_ || !conn_->db)
        return nullptr;
    if (!detail::holdsImage(conn_->db))
        return nullptr;
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(conn_->db, "main", &size, 0);
    if (!image)
        throw AppError(dberr::OutOfMemory, kSource, QStringLiteral("Out of memory."));
    return std::make_shared<const DatabaseImage>(image, size);
}

Database Database::open(const QString& path, Access access, Integrity integrity)
{
    QByteArray header;
    detail::HistoryFound found;
    auto conn = connect(path, access, integrity, header, found);
    finishOpen(*conn, header, found, integrity);
    return Database(std::move(conn));
}

Database::WithRecordset Database::openWithRecordset(const QString& path, const QString& source,
                                                    Integrity integrity)
{
    if (source.compare(tableName(), Qt::CaseInsensitive) != 0)
        throw noSuchTable(source);
    QByteArray header;
    detail::HistoryFound found;
    auto conn = connect(path, Access::ReadWrite, integrity, header, found);
    std::unique_ptr<Recordset> rs(new Recordset(conn));
    finishOpen(*conn, header, found, integrity);
    return {Database(std::move(conn)), std::move(rs)};
}

void Database::createEmpty(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        throw openError(dberr::DatabaseExists, QStringLiteral("Database '%1' already exists.").arg(path));
    if (!info.absoluteDir().exists())
        throw openError(dberr::CannotOpen,
                        QStringLiteral("Could not create '%1': the folder does not exist.").arg(path));

    // Built in a new file that takes the name only when whole (and has no other name before),
    // so a crash leaves no half-made database at the default path (the next start would
    // otherwise refuse it as damaged). Only its owner may read it: it will hold every login.
    const QString action = QStringLiteral("create the database");
    NewFile file;
    if (const int error = file.create(path))
        throw openError(
            dberr::CannotOpen,
            QStringLiteral("Could not create '%1': %2.").arg(path, QString::fromLocal8Bit(strerror(error))));
    {
        Connection conn;
        const int rc = sqlite3_open_v2(QFile::encodeName(file.path()).constData(), &conn.db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       detail::newFileVfs());
        if (rc != SQLITE_OK)
            throw sqliteError(conn.db, rc, kSource, action, path);
        execOrThrow(conn.db, kJournalPragma, action, path);
        execOrThrow(conn.db, kSyncPragma, action, path);
        execOrThrow(conn.db,
                    "CREATE TABLE Data (UserName TEXT, WebSiteName TEXT, LoginName TEXT, "
                    "Password TEXT, WebSiteAdd TEXT, TypeSite TEXT, Comments TEXT)",
                    action, path);
    }
    int error = file.sync();
    if (error == 0)
        error = file.placeNew(path);
    if (error == EEXIST)
        throw openError(dberr::DatabaseExists,
                        QStringLiteral("Could not create '%1': the name is taken.").arg(path));
    if (error != 0)
        throw openError(
            dberr::CannotOpen,
            QStringLiteral("Could not create '%1': %2.").arg(path, QString::fromLocal8Bit(strerror(error))));
}

QString Database::name() const
{
    return conn_ ? conn_->path : QString();
}

bool Database::isReadOnly() const
{
    return conn_ && conn_->readOnly;
}

std::unique_ptr<Recordset> Database::openRecordset(const QString& source)
{
    if (!conn_)
        throw AppError(dberr::ObjectClosed, kSource,
                       QStringLiteral("Object invalid or no longer set: the database is closed."));
    if (source.compare(tableName(), Qt::CaseInsensitive) != 0)
        throw noSuchTable(source);
    return std::unique_ptr<Recordset>(new Recordset(conn_));
}

void Database::setBusyTimeout(int milliseconds)
{
    if (conn_)
        sqlite3_busy_timeout(conn_->db, milliseconds);
}

void Database::write(const QString& source, const QString& action, const std::function<void(sqlite3*)>& body)
{
    if (!conn_)
        throw AppError(dberr::ObjectClosed, source,
                       QStringLiteral("Object invalid or no longer set: the database is closed."));
    detail::writeTransaction(*conn_, source, action, [&] { body(conn_->db); });
}

bool Database::addWriteHooks(const std::shared_ptr<detail::WriteHooks>& hooks)
{
    if (!conn_ || !hooks)
        return false;
    for (const auto& known : conn_->writeHooks)
        if (known == hooks)
            return false;
    conn_->writeHooks.push_back(hooks);
    return true;
}

qint64 Database::recordAdded(qint64 rowid, const QString& source)
{
    if (!conn_)
        return 0;
    return detail::historyRecordAdded(*conn_, rowid, source);
}

bool Database::historyUsable() const
{
    return conn_ && conn_->historyUsable && !conn_->historyLost;
}

sqlite3* Database::handle() const
{
    return conn_ ? conn_->db : nullptr;
}

void Database::close()
{
    conn_.reset();
}

}  // namespace kestrine
