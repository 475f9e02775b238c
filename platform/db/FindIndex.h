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
//
// At a million records the build takes a few tenths of a second; FindIndexBuild (below) does it
// on a thread of its own so that the window goes on meanwhile.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include "platform/db/KeySet.h"
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace kestrine {

namespace detail {
class Statement;

// Large blocks straight from the system, small ones from the heap. A large block goes back to
// the system when it is freed, whichever thread made it: the build's thread would otherwise
// leave it resident in a heap of its own that nothing trims.
void* allocateBlock(size_t bytes);
void freeBlock(void* block, size_t bytes) noexcept;
template <typename T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U>&) noexcept
    { }
    T* allocate(size_t n) { return static_cast<T*>(allocateBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { freeBlock(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const BlockAllocator<U>&) const noexcept
    {
        return true;
    }
};
template <typename T>
using BlockVector = std::vector<T, BlockAllocator<T>>;
}  // namespace detail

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
    friend class FindIndexBuild;
    static constexpr std::uint8_t kNoValue = 255;  // a row without a text: Null, or gone

    // What a build reads from the file: the entries of one form or the other.
    struct Entries {
        bool few = false;
        detail::BlockVector<std::uint8_t> ids;
        std::vector<std::string> values;
        detail::BlockVector<std::uint32_t> sorted;
    };
    // Reads the field of every row in `keys` from `db`, `slice` rows a read transaction (0: all in
    // one); gives up when `stop` is set (the entries are then incomplete).
    static Entries build(sqlite3* db, const QByteArray& name, const KeySet& keys, int slice,
                         const std::atomic<bool>* stop);
    // An index from entries read elsewhere, as the file was when `db` said `dataVersion` and had
    // made `ourChanges`.
    FindIndex(sqlite3* db, int fieldIndex, Entries entries, qint64 dataVersion, qint64 ourChanges);
    void prepare();

    // The number of `folded` in `values`, added when new; kNoValue when the list is full.
    static std::uint8_t idOf(std::vector<std::string>& values, const std::string& folded);

    // <0, 0 or >0 as the row's folded text sorts before `prefix`, starts with it, or after it.
    int comparePrefix(qsizetype entry, const std::string& prefix, const KeySet& keys);
    // The row's folded text; nothing for Null (or a row that is gone, which also marks the index
    // as no longer intact).
    std::optional<std::string> foldedAt(qsizetype position, const KeySet& keys);
    std::pair<size_t, size_t> range(const std::string& prefix, const KeySet& keys);

    sqlite3* db_;
    int field_;
    bool few_ = false;
    detail::BlockVector<std::uint8_t> ids_;  // few: by position, the number of its text in values_
    std::vector<std::string> values_;  // few: the folded texts
    detail::BlockVector<std::uint32_t> sorted_;  // many: positions into the key set, by folded text
    std::unique_ptr<detail::Statement> read_;
    std::unique_ptr<detail::Statement> version_;
    qint64 dataVersion_ = 0;
    qint64 ourChanges_ = 0;
    bool valid_ = true;

    qint64 readDataVersion();
};

// A FindIndex built on a thread of its own, from a read-only connection of its own to the file:
// a connection is never used by two threads, and the recordset's goes on serving the window.
// The thread reads in slices, each its own short read transaction, so our writes and other
// programs' wait at most for one slice. What it read is taken only while the file and the key
// set are still as they were when it started; otherwise the caller builds again.
class FindIndexBuild {
public:
    // Notes, on `db` (the recordset's connection, on this thread), what the file holds now, and
    // starts the thread on a copy of `keys`.
    FindIndexBuild(sqlite3* db, const QString& path, int fieldIndex, const KeySet& keys);
    ~FindIndexBuild();  // stops the thread at its next slice and waits for it
    FindIndexBuild(const FindIndexBuild&) = delete;
    FindIndexBuild& operator=(const FindIndexBuild&) = delete;

    bool finished() const { return state_.done.load(std::memory_order_acquire); }
    void wait();

    enum class Outcome {
        Built,  // the index describes the file as it is now
        Changed,  // the file or the key set changed meanwhile: build again
        Failed,  // the thread could not read the file: build on `db` instead
    };
    // Once finished: the index on `db` for `keys` when the outcome is Built, else null.
    std::unique_ptr<FindIndex> take(sqlite3* db, const KeySet& keys, Outcome& outcome);

private:
    struct State {
        std::atomic<bool> stop {false};
        std::atomic<bool> done {false};
        bool failed = false;
        bool moved = false;  // the file at the path was replaced while the thread read it
        KeySet keys;
        FindIndex::Entries entries;
    };
    void run(const QString& path, const QByteArray& name);

    int field_;
    qint64 dataVersion_ = 0;
    qint64 ourChanges_ = 0;
    State state_;
    std::thread thread_;
};

}  // namespace kestrine
