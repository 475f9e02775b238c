/*
 * Builds the CSV text of the stored records in memory, deciphering two fields of each, and writes
 * it out only once the last row has been read. exportText fills the text and the result together,
 * and exportRecords then passes the text to writePrivateFile. A record that does not decipher
 * costs only itself, while a database error ends the export before the file is touched.
 */
#include "transfer/RecordExport.h"

#include "platform/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteUtil.h"
#include "records/cipher/FieldCipher.h"
#include "transfer/CsvFile.h"
#include "platform/PrivateFile.h"
#include "transfer/RecordLayouts.h"

namespace kestrine {

namespace {

const QString kSource = QStringLiteral("Kestrine");
// The role values serve as indexes into a row's fields, so the columns of the SELECT must stay in
// the order of ColumnRole.
constexpr int kSite = int(ColumnRole::WebSiteName);
constexpr int kLogin = int(ColumnRole::LoginName);
constexpr int kPassword = int(ColumnRole::Password);
constexpr int kAddress = int(ColumnRole::WebSiteAdd);

QByteArray exportText(Database& database, const FieldCipher& cipher, ExportResult& result)
{
    sqlite3* db = database.handle();
    const CipherKeys& keys = cipher.keys();
    QByteArray text = csvRecordText(exportHeader());

    // One statement reads every row in rowid order, the record set's own order.
    detail::Statement select(db,
                             "SELECT UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, "
                             "Comments FROM Data ORDER BY rowid",
                             kSource);
    // Counts rows, not rowids, and includes those left out: if the third of five fails, it is
    // Record 3 and exported ends at 4.
    qsizetype number = 0;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        ++number;
        QStringList fields;
        for (int i = 0; i < kRecordFieldCount; ++i)
            fields.append(detail::columnText(select.get(), i));
        QStringList refusals;
        // Deciphers in place. On failure the field keeps its stored text and a reason is noted
        // instead of thrown, so both fields are tried and one entry can name both.
        const auto decipher = [&](int field, quint8 key, const char* what) {
            try {
                fields[field] = cipher.DecryptField(key, fields[field]);
            } catch (const AppError& error) {
                refusals.append(QStringLiteral("the %1 cannot be deciphered (%2).")
                                    .arg(QLatin1String(what), error.description));
            }
        };
        decipher(kLogin, keys.LoginNameKey, "login name");
        decipher(kPassword, keys.PasswordKey, "password");
        if (!refusals.isEmpty()) {
            const QString site = fields[kSite].isEmpty() ? fields[kAddress] : fields[kSite];
            const QString where = site.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(site);
            result.notExported.append(
                QStringLiteral("Record %1%2: %3").arg(number).arg(where, refusals.join(QLatin1Char(' '))));
            continue;
        }
        text += csvRecordText(fields);
        ++result.exported;
    }
    // The loop also ends on an error, which must not pass for the end of the table.
    if (rc != SQLITE_DONE)
        throw detail::sqliteError(db, rc, kSource, QStringLiteral("read the records"), database.name());
    return text;
}

}  // namespace

ExportResult exportRecords(Database& database, const FieldCipher& cipher, const QString& path)
{
    ExportResult result;
    const QByteArray text = exportText(database, cipher, result);
    writePrivateFile(path, text);
    return result;
}

}  // namespace kestrine
