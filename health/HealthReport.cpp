/*
 * Builds the password health report from a database's records. buildHealthReport opens a private
 * Connection, reads the rows through Query, deciphers and judges one record at a time, then makes
 * a second pass for reuse, since a repeated password is only known once the whole table has been
 * read. HealthReportRun runs the same function on its own thread and shares a HealthProgress with
 * it: the thread writes the counts, the owner sets the stop flag. The report and error text may be
 * fetched only after finished() or wait().
 */
#include "health/HealthReport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <bit>
#include <chrono>
#include <sodium.h>
#include <sqlite3.h>
#include <thread>

#include "health/BreachList.h"
#include "platform/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/strength/PasswordStrength.h"
#include "shell/CRegSettings.h"
#include "transfer/RecordDigest.h"

namespace kestrine {

namespace {

const QString kSource = QStringLiteral("Kestrine");
// How long a read waits for another program's write to end before the report gives up; a
// Cancel ends the wait at once.
constexpr int kBusyWaitMs = 10000;
constexpr int kBusyStepMs = 20;
constexpr int kWeakestFineScore = 3;  // a score of 2 or less is weak

// A text wiped when it goes: the deciphered password and its bytes live no longer than needed.
void wipe(QString& text)
{
    if (!text.isEmpty() && !text.isDetached())
        text.detach();  // only our own copy can be wiped; a shared one is the cipher's result alone
    // The length is given in bytes, so 12 characters clear 24. sodium_memzero is used because a
    // compiler may drop an ordinary fill of memory that is about to be released.
    if (!text.isEmpty())
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}
void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

// Carries the progress through SQLite's untyped callback argument. SQLite keeps only the pointer,
// so the object must outlive the connection it is registered with.
struct Busy {
    HealthProgress* progress;
};

// Waits for another program's lock in short steps, and not at all once the report is cancelled.
int busyWait(void* data, int attempts)
{
    const auto* busy = static_cast<Busy*>(data);
    // With steps of 20 ms the limit of 10000 ms is reached at attempt 500. Returning 0 makes
    // SQLite give up with SQLITE_BUSY, which Query turns into an AppError through
    // Connection::fail.
    if (busy->progress->stop.load() || attempts * kBusyStepMs >= kBusyWaitMs)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kBusyStepMs));
    return 1;
}

// Owns one read-only SQLite handle and turns its result codes into AppErrors. It is opened without
// SQLite's own mutex, so one thread at a time may use it; buildHealthReport keeps it local to the
// thread it runs on.
class Connection {
public:
    // `image`, when given, is read in memory instead of the file at `path`; it stays its
    // holder's and must outlive the connection.
    Connection(const QString& path, const DatabaseImage* image, Busy& busy)
    {
        path_ = path;
        int rc = sqlite3_open_v2(image ? ":memory:" : QFile::encodeName(path).constData(), &db_,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        // The image replaces the empty in-memory database just opened. No flag asks SQLite to free
        // or resize the buffer, which is why its holder must keep it alive.
        if (rc == SQLITE_OK && image)
            rc = sqlite3_deserialize(db_, "main", image->data(), image->size(), image->size(),
                                     SQLITE_DESERIALIZE_READONLY);
        if (rc != SQLITE_OK)
            fail(rc);
        sqlite3_extended_result_codes(db_, 1);
        // The schema comes from the file being read, so SQL functions named in it may run only if
        // they are marked innocuous.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_busy_handler(db_, busyWait, &busy);
    }
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* get() const { return db_; }

    // Throws the AppError that matches an SQLite result code, with the path in the message. It
    // relies on the handle's last error text, so call it before any other use of the connection.
    [[noreturn]] void fail(int rc) const
    {
        // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
        // 517 & 0xff is 5, SQLITE_BUSY. Without the mask such variants would be reported as engine
        // failures.
        const int primary = rc & 0xff;
        const int number = primary == SQLITE_BUSY || primary == SQLITE_LOCKED      ? dberr::Locked
                           : primary == SQLITE_CANTOPEN                            ? dberr::CannotOpen
                           : primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? dberr::Corrupt
                                                                                   : dberr::EngineFailure;
        // SQLite leaves the handle null when it cannot allocate one, and then only the generic
        // text for the code can be had.
        const QString why = primary == SQLITE_BUSY || primary == SQLITE_LOCKED
                                ? QStringLiteral("another program is writing to it")
                                : QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        throw AppError(number, kSource,
                       QStringLiteral("The records of %1 could not be read for the report: %2.")
                           .arg(QDir::toNativeSeparators(path_), why));
    }

private:
    sqlite3* db_ = nullptr;
    QString path_;
};

// A prepared statement stepped forward row by row. It keeps a reference to its Connection for
// reporting errors, so it must not outlive it.
class Query {
public:
    Query(const Connection& conn, const char* sql) : conn_(conn)
    {
        const int rc = sqlite3_prepare_v2(conn.get(), sql, -1, &stmt_, nullptr);
        if (rc != SQLITE_OK)
            conn.fail(rc);
    }
    ~Query() { sqlite3_finalize(stmt_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    bool next()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            conn_.fail(rc);
        return false;
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    QString text(int column) const
    {
        // The text is fetched before its length, because sqlite3_column_bytes then counts the
        // UTF-8 form just produced. An SQL NULL becomes a null QString.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column)) : QString();
    }

private:
    const Connection& conn_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Asked before the main query is prepared, since a statement that names a missing table fails at
// preparation.
bool hasIdentityTable(const Connection& conn)
{
    Query query(conn, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'DataIdentity'");
    return query.next();
}

}  // namespace

int passwordMaxAgeDays(const CRegSettings& settings)
{
    bool ok = false;
    // " 90 " gives 90, while "0", "-5" and "abc" all give the default of 365.
    const int days = settings.GetSetting(kSettings, kPasswordMaxAgeDaysKey).trimmed().toInt(&ok);
    return ok && days > 0 ? days : kDefaultPasswordMaxAgeDays;
}

QString reasonName(HealthReason reason)
{
    switch (reason) {
    case HealthReason::Breached: return QStringLiteral("Breached");
    case HealthReason::Reused: return QStringLiteral("Reused");
    case HealthReason::Empty: return QStringLiteral("Empty");
    case HealthReason::Weak: return QStringLiteral("Weak");
    case HealthReason::Old: return QStringLiteral("Old");
    case HealthReason::Undecipherable: return QStringLiteral("Unreadable");
    }
    return {};
}

HealthReason HealthEntry::worst() const
{
    // Goes from the lowest bit up, so the order of HealthReason is the ranking: Reused with Weak
    // is bits 1 and 3, and Reused is returned. An entry without reasons falls through to
    // Undecipherable, but buildHealthReport drops those before it sorts.
    for (int r = 0; r < kHealthReasonCount; ++r)
        if (has(HealthReason(r)))
            return HealthReason(r);
    return HealthReason::Undecipherable;
}

QString HealthEntry::reasonText() const
{
    // The tests follow the enum's order by hand; a new or moved reason needs its place here too.
    QStringList parts;
    if (has(HealthReason::Breached))
        parts << (breachCount == 1 ? QStringLiteral("Found once in the breach list")
                                   : QStringLiteral("Found %1 times in the breach list").arg(breachCount));
    if (has(HealthReason::Reused))
        parts << (othersWithSamePassword == 1
                      ? QStringLiteral("The same password as 1 other record")
                      : QStringLiteral("The same password as %1 other records").arg(othersWithSamePassword));
    if (has(HealthReason::Empty))
        parts << QStringLiteral("No password");
    if (has(HealthReason::Weak))
        parts << QStringLiteral("Weak password (%1)").arg(strengthWord);
    if (has(HealthReason::Old))
        parts << QStringLiteral("Not changed for %1 days").arg(ageDays);
    if (has(HealthReason::Undecipherable))
        parts << QStringLiteral("The stored password cannot be deciphered");
    return parts.join(QStringLiteral("; "));
}

QString HealthReport::countsText() const
{
    QStringList parts;
    // Unreadable is listed only when it occurs, the other reasons even at zero. A record with two
    // reasons is counted under both, so the numbers can add up to more than the entries.
    for (int r = 0; r < kHealthReasonCount; ++r)
        if (HealthReason(r) != HealthReason::Undecipherable || counts[size_t(r)] > 0)
            parts << QStringLiteral("%1: %2").arg(reasonName(HealthReason(r))).arg(counts[size_t(r)]);
    return parts.join(QStringLiteral("   "));
}

QString HealthReport::summaryText() const
{
    if (entries.empty())
        return records == 1 ? QStringLiteral("The 1 record looks healthy.")
                            : QStringLiteral("All %1 records look healthy.").arg(records);
    return QStringLiteral("%1 of %2 records need attention.").arg(entries.size()).arg(records);
}

HealthOptions readHealthOptions(const CRegSettings& settings, const QString& path, const CipherKeys& keys)
{
    // The image and the time keep their defaults: unless the caller sets them, the file itself is
    // read and ages run to the current time.
    HealthOptions options;
    options.databasePath = path;
    options.keys = keys;
    options.breachListPath = breachListFile(settings);
    options.maxAgeDays = passwordMaxAgeDays(settings);
    return options;
}

std::unique_ptr<HealthReport> buildHealthReport(const HealthOptions& options, HealthProgress& progress)
{
    auto report = std::make_unique<HealthReport>();
    const QDateTime now = options.now.isValid() ? options.now.toUTC() : QDateTime::currentDateTimeUtc();
    const FieldCipher cipher(options.keys);
    const RecordHasher hasher;
    BreachList breaches(options.breachListPath);

    // Declared before the connection so that it is destroyed after it; the busy handler holds its
    // address.
    Busy busy {&progress};
    Connection conn(options.databasePath, options.image.get(), busy);
    {
        // The inner scope finalizes the count before the rows are read. The total serves the
        // progress only, and the loop does not depend on it.
        Query count(conn, "SELECT count(*) FROM Data");
        progress.total.store(count.next() ? int(count.integer(0)) : 0);
    }
    const bool identity = hasIdentityTable(conn);
    // The left join keeps records that have no identity row. Both forms yield six columns in the
    // same order, with NULL for an unknown change date, so the loop reads them alike.
    Query rows(conn, identity ? "SELECT d.rowid, d.UserName, d.WebSiteName, d.LoginName, d.Password, "
                                "i.PasswordChanged FROM Data d LEFT JOIN DataIdentity i ON i.RowId = d.rowid "
                                "ORDER BY d.rowid"
                              : "SELECT rowid, UserName, WebSiteName, LoginName, Password, NULL FROM Data "
                                "ORDER BY rowid");

    // Every record is looked at; a record with no reason is dropped at the end, but its keyed
    // hash is needed until then to tell the reused passwords.
    std::vector<HealthEntry> entries;
    std::vector<RecordDigest> digests;  // by entry; empty for a record without a password
    // Marks which digests are real. Records without one still take a slot, because entries,
    // digests and hasDigest share one index.
    std::vector<bool> hasDigest;
    QHash<RecordDigest, int> uses;
    while (rows.next()) {
        // Tested once for each record, so a cancel takes effect after the current one is finished.
        if (progress.stop.load())
            return nullptr;
        HealthEntry entry;
        entry.rowId = rows.integer(0);
        entry.userName = rows.text(1);
        entry.siteName = rows.text(2);
        try {
            entry.loginName = cipher.DecryptField(options.keys.LoginNameKey, rows.text(3));
        } catch (const AppError&) {
            entry.loginName.clear();  // shown empty; the password may still be judged
        }
        bool digested = false;
        RecordDigest digest;
        QString password;
        bool readable = true;
        try {
            password = cipher.DecryptField(options.keys.PasswordKey, rows.text(4));
        } catch (const AppError&) {
            readable = false;
        }
        // The three cases exclude each other. An unreadable or empty password gets no digest and
        // no strength or age check, so two records with empty passwords are not reported as
        // reused.
        if (!readable) {
            entry.reasons |= 1u << int(HealthReason::Undecipherable);
        } else if (password.isEmpty()) {
            entry.reasons |= 1u << int(HealthReason::Empty);
        } else {
            digest = hasher.digest(std::span<const QString>(&password, 1));
            digested = true;
            ++uses[digest];
            if (breaches.ready()) {
                QByteArray utf8 = password.toUtf8();
                const std::optional<quint64> seen = breaches.count(utf8);
                // The UTF-8 bytes are a second copy of the password and need a wipe of their own.
                wipe(utf8);
                if (seen && *seen > 0) {
                    entry.reasons |= 1u << int(HealthReason::Breached);
                    entry.breachCount = *seen;
                }
            }
            const PasswordStrength strength = estimateStrength(
                password, {entry.userName, entry.siteName, entry.loginName});
            entry.score = strength.score;
            entry.strengthWord = strength.word();
            if (strength.score < kWeakestFineScore)
                entry.reasons |= 1u << int(HealthReason::Weak);
            // Without a recorded, parsable date the age is unknown: ageDays stays 0 and the record
            // is not called old.
            if (!rows.isNull(5)) {
                const QDateTime changed = QDateTime::fromString(rows.text(5), Qt::ISODateWithMs);
                if (changed.isValid()) {
                    // daysTo counts midnights passed, not full 24 hours, and both times are in UTC
                    // so that the local zone does not shift the result. With a limit of 365, day
                    // 365 still passes and day 366 is old.
                    entry.ageDays = int(changed.toUTC().daysTo(now));
                    if (entry.ageDays > options.maxAgeDays)
                        entry.reasons |= 1u << int(HealthReason::Old);
                }
            }
        }
        wipe(password);
        entries.push_back(std::move(entry));
        digests.push_back(digest);
        hasDigest.push_back(digested);
        progress.done.fetch_add(1);
    }
    if (progress.stop.load())
        return nullptr;

    report->records = int(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        HealthEntry& entry = entries[i];
        if (hasDigest[i]) {
            // Three records sharing a password give n = 3, and each of them shows 2 others.
            const int n = uses.value(digests[i]);
            if (n > 1) {
                entry.reasons |= 1u << int(HealthReason::Reused);
                entry.othersWithSamePassword = n - 1;
            }
        }
        if (entry.reasons == 0)
            continue;
        // Counted before the entry is moved into the report, as it must not be read afterwards.
        for (int r = 0; r < kHealthReasonCount; ++r)
            if (entry.has(HealthReason(r)))
                ++report->counts[size_t(r)];
        report->entries.push_back(std::move(entry));
    }
    // Worst reason first; among equals the record with more reasons, then by site name.
    std::stable_sort(report->entries.begin(), report->entries.end(),
                     [](const HealthEntry& a, const HealthEntry& b) {
                         if (a.worst() != b.worst())
                             return a.worst() < b.worst();
                         const int na = std::popcount(a.reasons), nb = std::popcount(b.reasons);
                         if (na != nb)
                             return na > nb;
                         // Records still equal here stay in rowid order, since the rows were read
                         // in that order and the sort is stable.
                         return QString::compare(a.siteName, b.siteName, Qt::CaseInsensitive) < 0;
                     });
    report->breachListUsed = breaches.ready();
    report->breachListStatus = breaches.statusText();
    return report;
}

HealthReportRun::HealthReportRun(HealthOptions options)
{
    // The thread owns its copy of the options, so the caller's may go at once. It also uses this
    // object's members, which is why the destructor has to join it.
    thread_ = std::thread([this, options = std::move(options)] {
        // An exception leaving a thread's function would end the program, so failures are kept as
        // text for error().
        try {
            report_ = buildHealthReport(options, progress_);
        } catch (const AppError& error) {
            error_ = error.description;
        } catch (const std::exception& error) {
            error_ = QString::fromLocal8Bit(error.what());
        }
        // Stored last, with release order: a caller that sees finished() return true also sees the
        // report or error written before it.
        done_.store(true, std::memory_order_release);
    });
}

HealthReportRun::~HealthReportRun()
{
    // The stop flag comes first so that the join waits for the current record and not for the
    // whole table.
    cancel();
    wait();
}

void HealthReportRun::wait()
{
    // The check allows wait() to be called more than once, for instance by the owner and then by
    // the destructor.
    if (thread_.joinable())
        thread_.join();
}

}  // namespace kestrine
