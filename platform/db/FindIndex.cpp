#include "platform/db/FindIndex.h"

#include "platform/db/Database.h"
#include "platform/db/LikePattern.h"
#include "platform/db/SqliteUtil.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

namespace kestrine {

using detail::ResetGuard;
using detail::Statement;

namespace detail {

namespace {
// From here on a block is mapped on its own (glibc's own first threshold).
constexpr size_t kOwnPages = size_t(128) * 1024;
}  // namespace

void* allocateBlock(size_t bytes)
{
#ifdef Q_OS_UNIX
    if (bytes >= kOwnPages) {
        void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        return block;
    }
#endif
    return ::operator new(bytes);
}

void freeBlock(void* block, size_t bytes) noexcept
{
#ifdef Q_OS_UNIX
    if (bytes >= kOwnPages) {
        ::munmap(block, bytes);
        return;
    }
#endif
    ::operator delete(block);
}

}  // namespace detail

namespace {

const QString kSource = QStringLiteral("Recordset");

[[noreturn]] void engineError(sqlite3* db, int rc)
{
    throw detail::sqliteError(db, rc, kSource, QStringLiteral("search the records"));
}

// The first eight bytes as one number that sorts as they do, so that most comparisons of the
// build need no string compare.
std::uint64_t leadingBytes(const char* text, size_t size)
{
    std::uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i)
        key = (key << 8) | (i < size ? std::uint8_t(text[i]) : 0u);
    return key;
}

// Calls `row` with the position and the folded text of every row of the key set that is not
// Null, in rowid order, `slice` rows a run of the statement (0: all in one); stops early when
// `row` returns false or `stop` is set.
template <typename Row>
void readAll(sqlite3* db, const QByteArray& name, const KeySet& keys, int slice,
             const std::atomic<bool>* stop, Row&& row)
{
    Statement all(
        db, ("SELECT rowid, " + name + " FROM Data WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2").constData(),
        kSource);
    const qsizetype n = qsizetype(keys.size());
    qsizetype j = 0;
    qint64 from = std::numeric_limits<qint64>::min();
    bool last = false;  // the largest rowid there can be was read: nothing follows it
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        ResetGuard reset(all.get());  // ends the slice's read transaction
        sqlite3_bind_int64(all.get(), 1, from);
        sqlite3_bind_int64(all.get(), 2, slice > 0 ? slice : -1);
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
            ++rows;
            const qint64 r = sqlite3_column_int64(all.get(), 0);
            while (j < n && keys[size_t(j)] < r)
                ++j;
            if (j == n)
                return;
            if (r == std::numeric_limits<qint64>::max())
                last = true;
            else
                from = r + 1;
            if (keys[size_t(j)] != r)
                continue;  // added by another program: not in our key set
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all.get(), 1));
            if (!text)
                continue;  // Null never matches
            if (!row(j, LikePattern::foldedUtf8(text, sqlite3_column_bytes(all.get(), 1))))
                return;
        }
        if (rc != SQLITE_DONE)
            engineError(db, rc);
        if (slice <= 0 || rows < slice || last)
            return;
    }
}

}  // namespace

FindIndex::Entries FindIndex::build(sqlite3* db, const QByteArray& name, const KeySet& keys, int slice,
                                    const std::atomic<bool>* stop)
{
    // Few different texts: numbered, one byte a row.
    Entries few;
    few.few = true;
    few.ids.assign(keys.size(), kNoValue);
    bool fits = true;
    readAll(db, name, keys, slice, stop, [&](qsizetype position, const std::string& folded) {
        const std::uint8_t id = idOf(few.values, folded);
        if (id == kNoValue)
            return fits = false;
        few.ids[size_t(position)] = id;
        return true;
    });
    if (fits)
        return few;
    few = Entries();

    // Many: all folded texts in one buffer, sorted through small entries; both go when the
    // build ends.
    struct Entry {
        std::uint64_t lead;
        std::uint32_t offset, size, position;
    };
    detail::BlockVector<char> texts;
    detail::BlockVector<Entry> entries;
    entries.reserve(keys.size());
    readAll(db, name, keys, slice, stop, [&](qsizetype position, const std::string& folded) {
        entries.push_back({leadingBytes(folded.data(), folded.size()), std::uint32_t(texts.size()),
                           std::uint32_t(folded.size()), std::uint32_t(position)});
        texts.insert(texts.end(), folded.begin(), folded.end());
        return true;
    });
    if (stop && stop->load(std::memory_order_relaxed))
        return Entries();  // nobody waits for it: skip the sort
    std::sort(entries.begin(), entries.end(), [&texts](const Entry& a, const Entry& b) {
        if (a.lead != b.lead)
            return a.lead < b.lead;
        if (a.size <= 8 || b.size <= 8)
            return a.size < b.size;  // the same first bytes, and one of them ends there
        const int c = std::memcmp(texts.data() + a.offset + 8, texts.data() + b.offset + 8,
                                  std::min(a.size, b.size) - 8);
        return c != 0 ? c < 0 : a.size < b.size;
    });
    Entries many;
    many.sorted.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        many.sorted[i] = entries[i].position;
    // The scratch blocks go back to the system as they are freed; the heap churned through a
    // text for every row, so give back what it now holds free too.
    detail::BlockVector<Entry>().swap(entries);
    detail::BlockVector<char>().swap(texts);
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    return many;
}

FindIndex::FindIndex(sqlite3* db, int fieldIndex, const KeySet& keys) : db_(db), field_(fieldIndex)
{
    prepare();
    dataVersion_ = readDataVersion();
    ourChanges_ = sqlite3_total_changes64(db_);
    Entries entries = build(db_, Database::fieldNames()[fieldIndex].toLatin1(), keys, 0, nullptr);
    few_ = entries.few;
    ids_ = std::move(entries.ids);
    values_ = std::move(entries.values);
    sorted_ = std::move(entries.sorted);
}

FindIndex::FindIndex(sqlite3* db, int fieldIndex, Entries entries, qint64 dataVersion, qint64 ourChanges)
    : db_(db), field_(fieldIndex), few_(entries.few), ids_(std::move(entries.ids)),
      values_(std::move(entries.values)), sorted_(std::move(entries.sorted)), dataVersion_(dataVersion),
      ourChanges_(ourChanges)
{
    prepare();
}

void FindIndex::prepare()
{
    const QByteArray name = Database::fieldNames()[field_].toLatin1();
    read_ = std::make_unique<Statement>(db_, ("SELECT " + name + " FROM Data WHERE rowid = ?1").constData(),
                                        kSource);
    version_ = std::make_unique<Statement>(db_, "PRAGMA data_version", kSource);
}

std::uint8_t FindIndex::idOf(std::vector<std::string>& values, const std::string& folded)
{
    for (size_t id = 0; id < values.size(); ++id)
        if (values[id] == folded)
            return std::uint8_t(id);
    if (values.size() >= kNoValue)
        return kNoValue;
    values.push_back(folded);
    return std::uint8_t(values.size() - 1);
}

FindIndex::~FindIndex() = default;

qint64 FindIndex::readDataVersion()
{
    sqlite3_stmt* s = version_->get();
    ResetGuard reset(s);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW)
        engineError(db_, rc);
    return sqlite3_column_int64(s, 0);
}

bool FindIndex::valid()
{
    if (valid_ && (sqlite3_total_changes64(db_) != ourChanges_ || readDataVersion() != dataVersion_))
        valid_ = false;
    return valid_;
}

void FindIndex::writtenByUs()
{
    ourChanges_ = sqlite3_total_changes64(db_);
}

std::optional<std::string> FindIndex::foldedAt(qsizetype position, const KeySet& keys)
{
    sqlite3_stmt* s = read_->get();
    ResetGuard reset(s);
    sqlite3_bind_int64(s, 1, keys[size_t(position)]);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) {
        // Gone although nothing told us: the index no longer describes the file.
        valid_ = false;
        return std::nullopt;
    }
    if (rc != SQLITE_ROW)
        engineError(db_, rc);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (!text)
        return std::nullopt;
    return LikePattern::foldedUtf8(text, sqlite3_column_bytes(s, 0));
}

int FindIndex::comparePrefix(qsizetype entry, const std::string& prefix, const KeySet& keys)
{
    const std::optional<std::string> folded = foldedAt(sorted_[size_t(entry)], keys);
    if (!folded)
        valid_ = false;  // an entry is never Null: the file changed under us
    const std::string text = folded.value_or(std::string());
    const int c = std::memcmp(text.data(), prefix.data(), std::min(text.size(), prefix.size()));
    if (c != 0)
        return c;
    return text.size() >= prefix.size() ? 0 : -1;
}

std::pair<size_t, size_t> FindIndex::range(const std::string& prefix, const KeySet& keys)
{
    // Texts starting with `prefix` sit together: after every text that sorts before it, and
    // before every text that sorts after all of them.
    size_t lo = 0, hi = sorted_.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (comparePrefix(qsizetype(mid), prefix, keys) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    size_t end = lo;
    hi = sorted_.size();
    while (end < hi) {
        const size_t mid = end + (hi - end) / 2;
        if (comparePrefix(qsizetype(mid), prefix, keys) <= 0)
            end = mid + 1;
        else
            hi = mid;
    }
    return {lo, end};
}

qsizetype FindIndex::find(const std::string& prefix, qsizetype start, bool forward, const KeySet& keys)
{
    if (few_) {
        bool matching[kNoValue + 1] = {};
        for (size_t id = 0; id < values_.size(); ++id)
            matching[id] = values_[id].compare(0, prefix.size(), prefix) == 0;
        const qsizetype n = qsizetype(ids_.size());
        for (qsizetype p = start; p >= 0 && p < n; p += forward ? 1 : -1)
            if (matching[ids_[size_t(p)]])
                return p;
        return -1;
    }
    const auto [lo, end] = range(prefix, keys);
    qsizetype best = -1;
    for (size_t i = lo; i < end; ++i) {
        const qsizetype p = sorted_[i];
        if (forward ? (p >= start && (best < 0 || p < best)) : (p <= start && p > best))
            best = p;
    }
    return best;
}

void FindIndex::remove(qsizetype position)
{
    if (few_) {
        if (size_t(position) < ids_.size())
            ids_[size_t(position)] = kNoValue;
        return;
    }
    const auto at = std::find(sorted_.begin(), sorted_.end(), std::uint32_t(position));
    if (at != sorted_.end())
        sorted_.erase(at);
}

void FindIndex::erase(qsizetype position)
{
    if (few_) {
        ids_.erase(ids_.begin() + position);
        return;
    }
    remove(position);
    for (std::uint32_t& p : sorted_)
        if (p > std::uint32_t(position))
            --p;
}

void FindIndex::insert(qsizetype position, const KeySet& keys)
{
    remove(position);
    const std::optional<std::string> folded = foldedAt(position, keys);
    if (few_) {
        if (size_t(position) >= ids_.size())
            ids_.resize(size_t(position) + 1, kNoValue);
        if (folded) {
            ids_[size_t(position)] = idOf(values_, *folded);
            if (ids_[size_t(position)] == kNoValue)
                valid_ = false;  // one text too many for this form: built again as sorted
        }
        return;
    }
    if (!folded)
        return;
    const std::string& foldedText = *folded;
    // After every text that sorts before it or equal to it.
    size_t lo = 0, hi = sorted_.size();
    while (lo < hi && valid_) {
        const size_t mid = lo + (hi - lo) / 2;
        const std::string text = foldedAt(sorted_[mid], keys).value_or(std::string());
        if (text <= foldedText)  // bytewise, as the build sorts
            lo = mid + 1;
        else
            hi = mid;
    }
    sorted_.insert(sorted_.begin() + qsizetype(lo), std::uint32_t(position));
}

// ---- the build on a thread of its own ---------------------------------------------------

namespace {

// About ten milliseconds of reading: the longest that the thread keeps a writer waiting.
constexpr int kSliceRows = 32768;

// The same wait for a lock as the engine's own connections, and then some: the thread is in
// nobody's way while it waits.
constexpr int kBuildBusyTimeoutMs = 5000;

bool sameKeys(const KeySet& a, const KeySet& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Whether the file at the connection's path is no longer the one it has open.
bool fileMoved(sqlite3* db)
{
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

}  // namespace

FindIndexBuild::FindIndexBuild(sqlite3* db, const QString& path, int fieldIndex, const KeySet& keys)
    : field_(fieldIndex)
{
    // Noted before the thread reads anything: whatever changes the file after this shows at take().
    {
        Statement version(db, "PRAGMA data_version", kSource);
        const int rc = sqlite3_step(version.get());
        if (rc != SQLITE_ROW)
            engineError(db, rc);
        dataVersion_ = sqlite3_column_int64(version.get(), 0);
    }
    ourChanges_ = sqlite3_total_changes64(db);
    state_.keys = keys;
    const QByteArray name = Database::fieldNames()[fieldIndex].toLatin1();
    thread_ = std::thread([this, path, name] { run(path, name); });
}

FindIndexBuild::~FindIndexBuild()
{
    state_.stop.store(true, std::memory_order_relaxed);
    wait();
}

void FindIndexBuild::wait()
{
    if (thread_.joinable())
        thread_.join();
}

void FindIndexBuild::run(const QString& path, const QByteArray& name)
{
    sqlite3* db = nullptr;
    try {
        // Opened as the engine opens its files, but only for reading.
        const int rc = path.isEmpty() ? SQLITE_CANTOPEN
                                      : sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            state_.failed = true;
        } else {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
            sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            sqlite3_busy_timeout(db, kBuildBusyTimeoutMs);
            // Each page is read once: a cache would only stay behind on this thread's heap.
            sqlite3_exec(db, "PRAGMA cache_size = -128", nullptr, nullptr, nullptr);
            state_.entries = FindIndex::build(db, name, state_.keys, kSliceRows, &state_.stop);
            state_.moved = fileMoved(db);
        }
    } catch (...) {
        state_.failed = true;
    }
    sqlite3_close_v2(db);
#ifdef __GLIBC__
    // The connection's page cache went too, on this thread's own heap.
    malloc_trim(0);
#endif
    state_.done.store(true, std::memory_order_release);
}

std::unique_ptr<FindIndex> FindIndexBuild::take(sqlite3* db, const KeySet& keys, Outcome& outcome)
{
    wait();
    // A file put in place of the one `db` has open is all that a connection of our own can
    // read: only `db` can read its file then.
    outcome = Outcome::Failed;
    if (state_.failed || fileMoved(db))
        return nullptr;
    outcome = Outcome::Changed;
    const bool sameRows = sameKeys(state_.keys, keys);
    state_.keys = KeySet();  // not needed any more: its memory goes back now
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    if (state_.moved || !sameRows)
        return nullptr;
    std::unique_ptr<FindIndex> index(
        new FindIndex(db, field_, std::move(state_.entries), dataVersion_, ourChanges_));
    if (!index->valid())
        return nullptr;  // another program wrote, or we did, since the thread started
    outcome = Outcome::Built;
    return index;
}

}  // namespace kestrine
