#pragma once
// Two versions of one database file, merged record by record on the record id (the tables of
// docs/FILE-FORMAT.md). A record only on one side is kept, unless the other side deleted it and
// it is unchanged since; a record changed on both sides keeps the later change as current and
// the other as a history version; a deletion on one side loses to a change on the other. Every
// change is written with its history row, and the other side's history rows join ours, in one
// transaction. Merging the same copy twice changes nothing the second time. Widget-free.
#include <QString>
#include <vector>

struct sqlite3;

namespace kestrine {

class Database;

struct MergeReport {
    enum class Kind { Added, Changed, Deleted };
    struct Item {
        Kind kind;
        QString recordId;
        QString siteName;  // the record's WebSiteName as it came in (for Deleted: as it went)
    };
    std::vector<Item> items;  // what came in from the other copy, in the order it was applied
    int historyRows = 0;  // rows of the other copy's history taken in, or versions kept as history
    int count(Kind kind) const;
    // Whether the merge wrote, or would write, anything at all.
    bool writes() const { return !items.empty() || historyRows > 0; }
    int changes() const { return int(items.size()); }
};

// What merging `otherPath` into `ours` would add, change and delete; nothing is written.
MergeReport previewMerge(Database& ours, const QString& otherPath);
// The same for a copy already open (read-only), so that the preview and the merge read one copy.
MergeReport previewMerge(Database& ours, Database& other);

// Merges the file at `otherPath` (opened read-only and left untouched) into `ours`, in one
// write transaction through the engine's write path. An encrypted copy opens only under the
// key of `ours` (see sync/SealedCopy.h).
MergeReport mergeCopy(Database& ours, const QString& otherPath);
MergeReport mergeCopy(Database& ours, Database& other);

namespace detail {
// The merge on two raw connections; `apply` runs inside a write transaction the caller holds.
// Rows of ours without an identity get one first (the file's own rule), so they can take part.
MergeReport mergeConnections(sqlite3* ours, sqlite3* theirs, bool apply);
}  // namespace detail

}  // namespace kestrine
