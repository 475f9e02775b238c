#pragma once
// The rows of a damaged database that its own b-tree can no longer reach: a damaged inner page
// hides every intact leaf page below it. This reads the file's pages directly, after SQLite has
// read all it can, and decodes the cells of every live table leaf page. Pages on the free list
// are never read, so deleted records stay deleted.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace kestrine {

struct LeafRow {
    qint64 rowid;
    QVariantList values;  // Null as an invalid QVariant; texts, whole numbers, reals, blobs
};

// Calls `row` for each row found on a table leaf page other than the schema's, with at most
// `columns` values, decoded strictly (a cell that does not add up is skipped). Returns false,
// having called nothing, when the file's header or free list cannot be trusted.
bool readLeafRows(const QString& path, int columns, const std::function<void(const LeafRow&)>& row,
                  const std::function<void()>& progress = {});
// The same over a file's image in memory (an encrypted file's, which is never clear on disk).
bool readLeafRows(const unsigned char* image, qint64 size, int columns,
                  const std::function<void(const LeafRow&)>& row, const std::function<void()>& progress = {});

// How many rows the table whose b-tree starts at `rootPage` held, as its pages still tell: the
// cells of every leaf page that is whole, and for a page that is not, the rowids between the
// keys its parent gives it (rows are numbered from 1). Nothing when a damaged page's rows cannot
// be bounded that way (the last leaf, or the root itself) or the file's header cannot be trusted.
std::optional<qint64> countTableRows(const QString& path, qint64 rootPage);
std::optional<qint64> countTableRows(const unsigned char* image, qint64 size, qint64 rootPage);

}  // namespace kestrine
