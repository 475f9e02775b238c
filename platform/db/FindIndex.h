#pragma once
// One field of a recordset's rows, arranged so that a find for the search box's pattern ("text*")
// needs no pass over the whole table. Two forms, whichever fits the field:
// - few different texts (a user name): each row's text as a number into the list of them, one
//   byte a row; a find compares the list and walks the numbers;
// - many (a site name): the positions sorted by folded text, four bytes a row; the texts stay in
//   the file and a find reads the few that its binary search compares against.
// A Null field has no entry, as it never matches.
//
// The index is a copy of what the file held: it follows our own writes through insert/remove,
// and tells by valid() when anything else may have changed the file since (another connection,
// or another recordset on ours); the recordset then builds it again.
#include <QByteArray>
#include <QtGlobal>
#include "platform/db/KeySet.h"
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kestrine {

namespace detail {
class Statement;
}

class FindIndex {
public:
    // Reads the field of every row in `keys` (rowids, ascending) from table Data. Throws the
    // engine's AppError when the read fails.
    FindIndex(sqlite3* db, int fieldIndex, const KeySet& keys);
    ~FindIndex();
    FindIndex(const FindIndex&) = delete;
    FindIndex& operator=(const FindIndex&) = delete;

    // False once the file may hold something the index does not know.
    bool valid();
    // The same without asking the file: false when a read met a row the index did not expect.
    bool intact() const { return valid_; }

    // The first position at or after `start` (forward), or the last at or before it, whose
    // folded text starts with `prefix` (from LikePattern::foldedLiteralPrefix); -1 for none.
    qsizetype find(const std::string& prefix, qsizetype start, bool forward, const KeySet& keys);

    // After our own write: the row at `position` is read again and put in its place; a new row
    // is added, a changed one moved.
    void insert(qsizetype position, const KeySet& keys);
    void remove(qsizetype position);
    // The row at `position` left the key set: its entry goes and later positions move down.
    void erase(qsizetype position);
    // Our own write went through: what the file holds now is known.
    void writtenByUs();

private:
    static constexpr std::uint8_t kNoValue = 255;  // a row without a text: Null, or gone
    template <typename Row>
    void readAll(const QByteArray& name, const KeySet& keys, Row&& row);
    bool buildFew(const QByteArray& name, const KeySet& keys);  // false when there are too many texts
    void buildSorted(const QByteArray& name, const KeySet& keys);
    std::uint8_t idOf(const std::string& folded);  // kNoValue when the list is full

    // <0, 0 or >0 as the row's folded text sorts before `prefix`, starts with it, or after it.
    int comparePrefix(qsizetype entry, const std::string& prefix, const KeySet& keys);
    // The row's folded text; nothing for Null (or a row that is gone, which also marks the index
    // as no longer intact).
    std::optional<std::string> foldedAt(qsizetype position, const KeySet& keys);
    std::pair<size_t, size_t> range(const std::string& prefix, const KeySet& keys);

    sqlite3* db_;
    int field_;
    bool few_ = false;
    std::vector<std::uint8_t> ids_;  // few: by position, the number of its text in values_
    std::vector<std::string> values_;  // few: the folded texts
    std::vector<std::uint32_t> sorted_;  // many: positions into the key set, by folded text
    std::unique_ptr<detail::Statement> read_;
    std::unique_ptr<detail::Statement> version_;
    qint64 dataVersion_ = 0;
    qint64 ourChanges_ = 0;
    bool valid_ = true;

    qint64 readDataVersion();
};

}  // namespace kestrine
