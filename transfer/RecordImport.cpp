#include "transfer/RecordImport.h"

#include <QSet>
#include <QUrl>
#include <algorithm>

#include "platform/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteUtil.h"
#include "records/cipher/FieldCipher.h"
#include "transfer/RecordDigest.h"
#include "transfer/ReportText.h"

namespace kestrine {

namespace {

const QString kSource = QStringLiteral("Kestrine");
constexpr int kUser = int(ColumnRole::UserName);
constexpr int kSite = int(ColumnRole::WebSiteName);
constexpr int kLogin = int(ColumnRole::LoginName);
constexpr int kPassword = int(ColumnRole::Password);
constexpr int kAddress = int(ColumnRole::WebSiteAdd);
constexpr int kComments = int(ColumnRole::Comments);

// How often the progress hears from us: often enough for a smooth bar and a quick cancel.
constexpr qsizetype kProgressStep = 50;

QString whereToFind(const std::array<QString, kRecordFieldCount>& clear)
{
    return clear[kSite].isEmpty() ? clear[kAddress] : clear[kSite];
}

// The seven clear fields of a row whose field count matches the header.
std::array<QString, kRecordFieldCount> clearFields(const ColumnMapping& mapping, const QStringList& fields)
{
    std::array<QString, kRecordFieldCount> clear;
    QStringList extras;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const ColumnRole role = mapping.roles[i];
        const QString& value = fields[i];
        if (role == ColumnRole::Ignored || value.isEmpty())
            continue;
        if (role == ColumnRole::Extra)
            extras.append(mapping.header[i].trimmed() + QStringLiteral(": ") + value);
        else if (clear[int(role)].isEmpty())  // two columns for one field: the first that has a value
            clear[int(role)] = value;
    }
    if (!extras.isEmpty()) {
        if (!clear[kComments].isEmpty())
            extras.prepend(clear[kComments]);
        clear[kComments] = extras.join(QLatin1Char('\n'));
    }
    if (clear[kSite].isEmpty() && !mapping.has(ColumnRole::WebSiteName))
        clear[kSite] = siteNameFromAddress(clear[kAddress]);
    return clear;
}

bool allEmpty(const QStringList& fields)
{
    return std::all_of(fields.cbegin(), fields.cend(), [](const QString& f) { return f.isEmpty(); });
}

// Runs one statement that returns no rows.
void exec(sqlite3* db, const char* sql, const QString& action, const QString& path)
{
    detail::Statement statement(db, sql, kSource);
    const int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE)
        throw detail::sqliteError(db, rc, kSource, action, path);
}

using StoredKey = QStringList;

QSet<StoredKey> existingRecords(sqlite3* db, const QString& path)
{
    QSet<StoredKey> keys;
    detail::Statement select(db,
                             "SELECT UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, "
                             "Comments FROM Data",
                             kSource);
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        StoredKey key;
        for (int i = 0; i < kRecordFieldCount; ++i)
            key.append(detail::columnText(select.get(), i));
        keys.insert(key);
    }
    if (rc != SQLITE_DONE)
        throw detail::sqliteError(db, rc, kSource, QStringLiteral("read the records"), path);
    return keys;
}

}  // namespace

QString SkippedRow::text() const
{
    const QString where = site.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(site);
    return QStringLiteral("Line %1%2: %3").arg(line).arg(where, reason);
}

QString siteNameFromAddress(const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    QString host = url.host();
    if (host.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        host = host.mid(4);
    return host.isEmpty() ? address.trimmed() : host;
}

ImportPlan planImport(const CsvTable& table, const FieldCipher& cipher)
{
    ImportPlan plan;
    plan.mapping = mapColumns(table.header);
    const qsizetype columns = table.header.size();
    const CipherKeys& keys = cipher.keys();
    // Where each record was first met, by digest: a repeat is skipped, not imported twice.
    const RecordHasher hasher;
    QHash<RecordDigest, qint64> firstLines;

    for (const CsvRecord& record : table.records) {
        if (allEmpty(record.fields)) {
            plan.skipped.append({record.line, {}, QStringLiteral("the row is empty.")});
            continue;
        }
        if (record.fields.size() != columns) {
            // Fields cannot be matched to columns: taking them in order could put a password
            // into the comments.
            const std::array<QString, kRecordFieldCount> guess =
                record.fields.size() > columns ? clearFields(plan.mapping, record.fields.mid(0, columns))
                                               : std::array<QString, kRecordFieldCount> {};
            plan.skipped.append({record.line, whereToFind(guess),
                                 QStringLiteral("the row has %1, but the first row names %2.")
                                     .arg(plural(record.fields.size(), "field", "fields"),
                                          plural(columns, "column", "columns"))});
            continue;
        }
        if (plan.mapping.isHeader(record.fields)) {
            plan.skipped.append(
                {record.line, {}, QStringLiteral("the row repeats the column names of the first row.")});
            continue;
        }

        ImportRow row {record.line, clearFields(plan.mapping, record.fields), {}};
        QStringList refusals;
        if (const auto why = cipher.whyNotEncipherable(keys.LoginNameKey, row.clear[kLogin]))
            refusals.append(QStringLiteral("the login name cannot be enciphered. ") + *why);
        if (const auto why = cipher.whyNotEncipherable(keys.PasswordKey, row.clear[kPassword]))
            refusals.append(QStringLiteral("the password cannot be enciphered. ") + *why);
        if (!refusals.isEmpty()) {
            for (qsizetype i = 1; i < refusals.size(); ++i)
                refusals[i][0] = refusals[i][0].toUpper();
            plan.skipped.append({record.line, whereToFind(row.clear), refusals.join(QLatin1Char(' '))});
            continue;
        }
        const RecordDigest digest = hasher.digest(row.clear);
        if (const auto first = firstLines.constFind(digest); first != firstLines.cend()) {
            plan.skipped.append({record.line, whereToFind(row.clear),
                                 QStringLiteral("the same record is already on line %1.").arg(*first)});
            continue;
        }
        firstLines.insert(digest, record.line);
        row.stored = row.clear;
        row.stored[kLogin] = cipher.EncryptField(keys.LoginNameKey, row.clear[kLogin]);
        row.stored[kPassword] = cipher.EncryptField(keys.PasswordKey, row.clear[kPassword]);
        plan.rows.append(std::move(row));
    }
    return plan;
}

ImportResult importRecords(Database& database, const ImportPlan& plan, const QString& userName,
                           const ImportProgress& progress)
{
    ImportResult result;
    result.skipped = plan.skipped;
    sqlite3* db = database.handle();
    const QString path = database.name();
    const QString action = QStringLiteral("import the records");

    // IMMEDIATE takes the write lock now, so no other program can slip a write in between our
    // reading of the existing records and our own writes.
    exec(db, "BEGIN IMMEDIATE", action, path);
    try {
        const QSet<StoredKey> existing = existingRecords(db, path);
        detail::Statement insert(db,
                                 "INSERT INTO Data (UserName, WebSiteName, LoginName, Password, WebSiteAdd, "
                                 "TypeSite, Comments) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                 kSource);
        const qsizetype total = plan.rows.size();
        for (qsizetype i = 0; i <= total; ++i) {
            if (progress && (i % kProgressStep == 0 || i == total) && !progress(i, total)) {
                result.cancelled = true;
                break;
            }
            if (i == total)
                break;
            const ImportRow& row = plan.rows[i];
            std::array<QString, kRecordFieldCount> stored = row.stored;
            if (plan.needsUserName())
                stored[kUser] = userName;
            const StoredKey key(stored.cbegin(), stored.cend());
            if (existing.contains(key)) {
                result.skipped.append({row.line, whereToFind(row.clear),
                                       QStringLiteral("the same record is already in the database.")});
                continue;
            }
            detail::ResetGuard reset(insert.get());
            for (int f = 0; f < kRecordFieldCount; ++f)
                detail::bindText(insert.get(), f + 1, stored[f]);
            const int rc = sqlite3_step(insert.get());
            if (rc != SQLITE_DONE)
                throw detail::sqliteError(db, rc, kSource, action, path);
            ++result.imported;
        }
        if (result.cancelled) {
            exec(db, "ROLLBACK", action, path);
            result.imported = 0;
            result.skipped = plan.skipped;
            return result;
        }
        exec(db, "COMMIT", action, path);
    } catch (...) {
        // A failed COMMIT may leave the transaction open; either way none of the rows stays.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    std::stable_sort(result.skipped.begin(), result.skipped.end(),
                     [](const SkippedRow& a, const SkippedRow& b) { return a.line < b.line; });
    return result;
}

QString importSummary(const ImportResult& result, qsizetype listed)
{
    QString text = QStringLiteral("%1 imported, %2 skipped.")
                       .arg(plural(result.imported, "record", "records"))
                       .arg(result.skipped.size());
    if (result.skipped.isEmpty())
        return text;
    QStringList reasons;
    for (const SkippedRow& row : result.skipped)
        reasons << row.text();
    return text + QStringLiteral("\r\n\r\nSkipped:") + listedLines(reasons, listed);
}

}  // namespace kestrine
