/*
 * Imports a CSV file in two passes that share one path through the code: sortRows reads the file,
 * maps its header and has a RowSorter turn each later row into a record to store or a reason to
 * skip it. planImport runs the first pass and keeps counts, a few rows, the keys, the hasher and a
 * digest of the whole file. importRecords runs the second inside a transaction, inserts the rows,
 * and throws if count or digest differ from the plan. The plan must therefore come first, and its
 * hasher must serve both passes, or the digests could not be compared.
 */
#include "transfer/RecordImport.h"

#include <QHash>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <variant>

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
        // A column without a field of its own ends up in the comments under its name: comments
        // "work" and a column PIN holding 12 give "work", then "PIN: 12" on the next line.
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
    // The name is derived only when the file has no site name column at all. Where the column
    // exists but the cell is empty, the name stays empty, as the file has it.
    if (clear[kSite].isEmpty() && !mapping.has(ColumnRole::WebSiteName))
        clear[kSite] = siteNameFromAddress(clear[kAddress]);
    return clear;
}

// True for a list without fields as well.
bool allEmpty(const QStringList& fields)
{
    return std::all_of(fields.cbegin(), fields.cend(), [](const QString& f) { return f.isEmpty(); });
}

// The records already in the database, as digests of their seven stored fields.
QSet<RecordDigest> existingRecords(sqlite3* db, const QString& path, const RecordHasher& hasher)
{
    QSet<RecordDigest> digests;
    detail::Statement select(db,
                             "SELECT UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, "
                             "Comments FROM Data",
                             kSource);
    int rc;
    std::array<QString, kRecordFieldCount> stored;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        for (int i = 0; i < kRecordFieldCount; ++i)
            stored[i] = detail::columnText(select.get(), i);
        digests.insert(hasher.digest(stored));
    }
    if (rc != SQLITE_DONE)
        throw detail::sqliteError(db, rc, kSource, QStringLiteral("read the records"), path);
    return digests;
}

// Turns the rows of a file into records or reasons, in file order. The plan and the writing
// both read the file through one of these, so that the writing does what the plan showed.
class RowSorter {
public:
    RowSorter(const ColumnMapping& mapping, const CipherKeys& keys, const RecordHasher& hasher)
        : mapping_(mapping), cipher_(keys), hasher_(hasher)
    { }

    // The order of the checks decides which reason a row gets, and only a row that passes them all
    // is remembered for the search for repeats. The empty check comes before the field count, so a
    // row of bare commas counts as empty whatever its length.
    std::variant<ImportRow, SkippedRow> take(const CsvRecord& record)
    {
        // One text for every row skipped for the same reason: a file of repeats costs no more.
        static const QString empty = QStringLiteral("the row is empty.");
        static const QString header = QStringLiteral("the row repeats the column names of the first row.");
        const qsizetype columns = mapping_.header.size();
        if (allEmpty(record.fields))
            return SkippedRow {record.line, {}, empty};
        if (record.fields.size() != columns) {
            // Fields cannot be matched to columns: taking them in order could put a password
            // into the comments.
            const std::array<QString, kRecordFieldCount> guess =
                record.fields.size() > columns ? clearFields(mapping_, record.fields.mid(0, columns))
                                               : std::array<QString, kRecordFieldCount> {};
            return SkippedRow {record.line, whereToFind(guess),
                               QStringLiteral("the row has %1, but the first row names %2.")
                                   .arg(plural(record.fields.size(), "field", "fields"),
                                        plural(columns, "column", "columns"))};
        }
        if (mapping_.isHeader(record.fields))
            return SkippedRow {record.line, {}, header};

        ImportRow row {record.line, clearFields(mapping_, record.fields), {}};
        const CipherKeys& keys = cipher_.keys();
        // Both fields are checked before giving up, so that one reason can name both problems.
        QStringList refusals;
        if (const auto why = cipher_.whyNotEncipherable(keys.LoginNameKey, row.clear[kLogin]))
            refusals.append(QStringLiteral("the login name cannot be enciphered. ") + *why);
        if (const auto why = cipher_.whyNotEncipherable(keys.PasswordKey, row.clear[kPassword]))
            refusals.append(QStringLiteral("the password cannot be enciphered. ") + *why);
        if (!refusals.isEmpty()) {
            for (qsizetype i = 1; i < refusals.size(); ++i)
                refusals[i][0] = refusals[i][0].toUpper();
            return SkippedRow {record.line, whereToFind(row.clear), refusals.join(QLatin1Char(' '))};
        }
        // Where each record was first met, by digest: a repeat is skipped, not imported twice.
        const RecordDigest digest = hasher_.digest(row.clear);
        // Compares the clear fields, before any user name chosen for the import is filled in. That
        // name is the same for every row, so it cannot make two rows differ. A third copy also
        // names the first line, since repeats are not inserted.
        if (const auto first = firstLines_.constFind(digest); first != firstLines_.cend())
            return SkippedRow {record.line, whereToFind(row.clear),
                               QStringLiteral("the same record is already on line %1.").arg(*first)};
        firstLines_.insert(digest, record.line);
        row.stored = row.clear;
        row.stored[kLogin] = cipher_.EncryptField(keys.LoginNameKey, row.clear[kLogin]);
        row.stored[kPassword] = cipher_.EncryptField(keys.PasswordKey, row.clear[kPassword]);
        return row;
    }

private:
    // References: the mapping and the hasher must outlive the sorter.
    const ColumnMapping& mapping_;
    const FieldCipher cipher_;
    const RecordHasher& hasher_;
    QHash<RecordDigest, qint64> firstLines_;
};

// Reads the file's rows, the header mapped first; `each` gets what the sorter makes of a row.
void sortRows(const QString& path, ColumnMapping& mapping, const CipherKeys& keys, const RecordHasher& hasher,
              RecordSequenceDigest& contents,
              const std::function<void(std::variant<ImportRow, SkippedRow>&&)>& each)
{
    // Empty until the first record, the header, has been read; the sorter cannot exist without the
    // mapping made from it.
    std::optional<RowSorter> sorter;
    readCsvFile(path, [&](CsvRecord&& record) {
        // Added before anything is judged, so the digest covers the header and the skipped rows as
        // well as those to be written.
        contents.add(record.line, record.fields);
        if (!sorter) {
            // Filled in before the sorter takes its reference. This is the caller's object, so the
            // caller can use the mapping after the call.
            mapping = mapColumns(record.fields);
            sorter.emplace(mapping, keys, hasher);
        } else {
            each(sorter->take(record));
        }
    });
}

AppError changedFile(const QString& path)
{
    return AppError(ErrInvalidArgument, kSource,
                    QStringLiteral("The file %1 changed after it was read for the preview. Import it again "
                                   "to see what it holds now.")
                        .arg(path));
}

// Thrown from inside the reading when the user cancels, to stop it.
struct Cancelled { };

}  // namespace

QString SkippedRow::text() const
{
    // The line goes in first, as digits cannot be taken for a placeholder. The free texts follow
    // in one call, so a "%3" within a site name stays as it is.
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

ImportPlan planImport(const QString& path, const FieldCipher& cipher)
{
    ImportPlan plan;
    plan.path = path;
    plan.keys = cipher.keys();
    // Shared through the plan because a new hasher would have another key, and importRecords could
    // then never match the digest in contents.
    plan.hasher = std::make_shared<const RecordHasher>();
    RecordSequenceDigest contents(*plan.hasher);
    sortRows(path, plan.mapping, plan.keys, *plan.hasher, contents,
             [&](std::variant<ImportRow, SkippedRow>&& row) {
                 if (auto* skipped = std::get_if<SkippedRow>(&row)) {
                     plan.skipped.append(std::move(*skipped));
                     return;
                 }
                 // Every good row is counted but only the first few are kept: 200 good rows leave
                 // 5 in firstRows and 200 in rowCount.
                 if (plan.firstRows.size() < ImportPlan::kFirstRows)
                     plan.firstRows.append(std::get<ImportRow>(std::move(row)));
                 ++plan.rowCount;
             });
    plan.contents = contents.result();
    return plan;
}

ImportResult importRecords(Database& database, const ImportPlan& plan, const QString& userName,
                           const ImportProgress& progress)
{
    static const QString inDatabase = QStringLiteral("the same record is already in the database.");
    ImportResult result;
    result.skipped = plan.skipped;
    const QString path = database.name();
    const QString action = QStringLiteral("import the records");

    // One IMMEDIATE transaction takes the write lock now, so no other program can slip a write
    // in between our reading of the existing records and our own writes.
    try {
        database.write(kSource, action, [&](sqlite3* db) {
            // Read once, before the first insert. Rows added below need not join the set, because
            // the sorter has already dropped repeats within the file.
            const QSet<RecordDigest> existing = existingRecords(db, path, *plan.hasher);
            detail::Statement insert(
                db,
                "INSERT INTO Data (UserName, WebSiteName, LoginName, Password, WebSiteAdd, "
                "TypeSite, Comments) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                kSource);
            const qsizetype total = plan.rowCount;
            qsizetype done = 0;
            // Called before a row is counted, and once more after the last: with 120 rows it
            // reports 0, 50, 100 and 120. Without a progress function nothing is reported and
            // nothing can cancel.
            const auto goOn = [&] {
                if (progress && (done % kProgressStep == 0 || done == total) && !progress(done, total))
                    throw Cancelled {};
            };
            ColumnMapping mapping;
            RecordSequenceDigest contents(*plan.hasher);
            sortRows(plan.path, mapping, plan.keys, *plan.hasher, contents,
                     [&](std::variant<ImportRow, SkippedRow>&& sorted) {
                         ImportRow* row = std::get_if<ImportRow>(&sorted);
                         if (!row)
                             return;  // the plan has it
                         // One good row more than planned already proves a change; stopping here
                         // also keeps done from passing total.
                         if (done == total)
                             throw changedFile(plan.path);
                         goOn();
                         std::array<QString, kRecordFieldCount>& stored = row->stored;
                         // Must come before the digest below, since the stored records were hashed
                         // with their user names.
                         if (plan.needsUserName())
                             stored[kUser] = userName;
                         // Counts rows already in the database too, because the plan, which does
                         // not look there, counted them in total.
                         ++done;
                         // Compares enciphered texts, so a match relies on EncryptField giving the
                         // same text again for the same key and input.
                         if (existing.contains(plan.hasher->digest(stored))) {
                             result.skipped.append({row->line, whereToFind(row->clear), inDatabase});
                             return;
                         }
                         // One statement serves all rows, and SQLite accepts no new values for a
                         // statement that was stepped and not reset.
                         detail::ResetGuard reset(insert.get());
                         // SQLite counts parameters from 1 and the fields count from 0, so field 0
                         // goes to ?1.
                         for (int f = 0; f < kRecordFieldCount; ++f)
                             detail::bindText(insert.get(), f + 1, stored[f]);
                         const int rc = sqlite3_step(insert.get());
                         if (rc != SQLITE_DONE)
                             throw detail::sqliteError(db, rc, kSource, action, path);
                         // Read at once, as the next insert on this connection replaces the value.
                         database.recordAdded(sqlite3_last_insert_rowid(db));
                         ++result.imported;
                     });
            // Catches a file that lost rows and one whose count still fits but whose texts
            // changed, such as a single edited password. It has to throw inside the transaction,
            // so that the rows inserted so far are rolled back.
            if (done != total || contents.result() != plan.contents)
                throw changedFile(plan.path);
            // The last report, with done equal to total. It is still inside the transaction, so a
            // cancel here also undoes everything.
            goOn();
        });
    } catch (const Cancelled&) {
        // Nothing stays: the transaction rolled back.
        result.imported = 0;
        // Drops the rows noted as already in the database, leaving just what the plan had refused.
        result.skipped = plan.skipped;
        result.cancelled = true;
        return result;
    }
    std::stable_sort(result.skipped.begin(), result.skipped.end(),
                     [](const SkippedRow& a, const SkippedRow& b) { return a.line < b.line; });
    return result;
}

// The first sentence gives the full number of skipped rows; listed only limits how many reasons
// are written out below it.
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
