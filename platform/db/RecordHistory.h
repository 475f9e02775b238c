#pragma once
// The history of the records in a file (see docs/FILE-FORMAT.md): every version a change
// replaced, by record id, read for the history windows and for undo. Widget-free.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <memory>
#include <vector>

namespace kestrine {

namespace detail {
struct Connection;
}

class Database;

// The seven fields of a record exactly as table Data stores them: Null stays Null, the login
// name and password in their enciphered form.
using StoredFields = std::array<QVariant, 7>;

enum class ChangeKind { Added, Changed, Deleted };

struct RecordVersion {
    qint64 version = 0;  // the history row of the change that made it; 0 when the history does not know it
    QDateTime at;  // when that change was made (UTC); invalid when unknown
    ChangeKind kind = ChangeKind::Changed;  // Added or Changed; Deleted for the entry that says it went
    StoredFields fields;  // the version's values (for Deleted: the values it had when it went)
    unsigned changedFields = 0;  // bit i: field i differs from the version before it
    bool current = false;  // it is the record's row in Data now
};

struct DeletedRecord {
    QString recordId;
    qint64 version = 0;  // the history row that deleted it
    QDateTime deletedAt;
    StoredFields fields;  // as they were when it went
};

class RecordHistory {
public:
    // Reads through the database's own connection.
    explicit RecordHistory(const Database& database);
    ~RecordHistory();

    // False when this file's history tables could not be read (damaged): the records still work,
    // changes are then written without history, and Repair rebuilds what it can.
    bool usable() const;

    std::vector<RecordVersion> versions(const QString& recordId) const;  // newest first
    std::vector<DeletedRecord> deletedRecords() const;  // newest first

    // The record a history row belongs to, the kind of its change and the version it replaced.
    QString recordIdOf(qint64 version) const;
    ChangeKind kindOf(qint64 version) const;
    StoredFields fieldsBefore(qint64 version) const;

private:
    std::shared_ptr<detail::Connection> conn_;
};

}  // namespace kestrine
