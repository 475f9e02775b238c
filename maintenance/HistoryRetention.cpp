/*
 * Reads two limits on record history from the settings and deletes the DataHistory rows that
 * exceed either one. Both limits are judged in a single DELETE, so a row goes as soon as one of
 * them rules it out, and a step that fails is thrown as an error.
 */
#include "maintenance/HistoryRetention.h"

#include "maintenance/DatabaseFiles.h"
#include "platform/TextConvert.h"
#include "platform/db/SqliteUtil.h"
#include "shell/CRegSettings.h"

namespace kestrine {

namespace {

int countSetting(const CRegSettings& settings, const QString& key)
{
    const auto value = textToSmallInt(settings.GetSetting(kSettings, key));
    return value && *value > 0 ? *value : 0;
}

// Asked before the DELETE is prepared, because SQLite cannot prepare a statement on a table that
// does not exist.
bool hasHistory(sqlite3* db)
{
    detail::Statement s(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'DataHistory'",
                        kEngineSource);
    const int rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw detail::sqliteError(db, rc, kEngineSource, QStringLiteral("read the history"));
    return rc == SQLITE_ROW;
}

}  // namespace

HistoryRetention readHistoryRetention(const CRegSettings& settings)
{
    return {countSetting(settings, QStringLiteral("HistoryKeepDays")),
            countSetting(settings, QStringLiteral("HistoryKeepVersions"))};
}

qint64 applyHistoryRetention(sqlite3* db, const HistoryRetention& retention, const QDateTime& now)
{
    if (!retention.on() || !hasHistory(db))
        return 0;
    // A time that does not read as one is nobody's to judge: such a row stays.
    detail::Statement remove(
        db,
        "DELETE FROM DataHistory WHERE (?1 > 0 AND julianday(At) < julianday(?2)) OR (?3 > 0 AND Version IN "
        "(SELECT Version FROM (SELECT Version, row_number() OVER (PARTITION BY RecordId ORDER BY Version "
        "DESC) "
        "AS newer FROM DataHistory) WHERE newer > ?3))",
        kEngineSource);
    const QDateTime cutoff = now.toUTC().addDays(-retention.keepDays);
    sqlite3_bind_int(remove.get(), 1, retention.keepDays);
    detail::bindText(remove.get(), 2, cutoff.toString(Qt::ISODateWithMs));
    // With 2 here, a record's versions 9, 7 and 4 are numbered 1, 2 and 3, so 4 goes. The DELETE
    // matches on Version without RecordId, so numbers must not repeat between records.
    sqlite3_bind_int(remove.get(), 3, retention.keepVersions);
    const int rc = sqlite3_step(remove.get());
    if (rc != SQLITE_DONE)
        throw detail::sqliteError(db, rc, kEngineSource, QStringLiteral("shorten the history"));
    return sqlite3_changes64(db);
}

}  // namespace kestrine
