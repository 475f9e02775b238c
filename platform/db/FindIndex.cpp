#include "platform/db/FindIndex.h"

#include "platform/db/Database.h"
#include "platform/db/LikePattern.h"
#include "platform/db/SqliteUtil.h"

#include <algorithm>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kestrine {

using detail::ResetGuard;
using detail::Statement;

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

}  // namespace

FindIndex::FindIndex(sqlite3* db, int fieldIndex, const KeySet& keys) : db_(db), field_(fieldIndex)
{
    const QByteArray name = Database::fieldNames()[fieldIndex].toLatin1();
    read_ = std::make_unique<Statement>(db_, ("SELECT " + name + " FROM Data WHERE rowid = ?1").constData(),
                                        kSource);
    version_ = std::make_unique<Statement>(db_, "PRAGMA data_version", kSource);
    dataVersion_ = readDataVersion();
    ourChanges_ = sqlite3_total_changes64(db_);

    if (!buildFew(name, keys))
        buildSorted(name, keys);
}

// Calls `row` with the position and the folded text of every row of the key set that is not
// Null, in rowid order; stops early when `row` returns false.
template <typename Row>
void FindIndex::readAll(const QByteArray& name, const KeySet& keys, Row&& row)
{
    Statement all(db_, ("SELECT rowid, " + name + " FROM Data ORDER BY rowid").constData(), kSource);
    const qsizetype n = qsizetype(keys.size());
    qsizetype j = 0;
    int rc;
    while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
        const qint64 r = sqlite3_column_int64(all.get(), 0);
        while (j < n && keys[size_t(j)] < r)
            ++j;
        if (j == n)
            return;
        if (keys[size_t(j)] != r)
            continue;  // added by another program: not in our key set
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all.get(), 1));
        if (!text)
            continue;  // Null never matches
        if (!row(j, LikePattern::foldedUtf8(text, sqlite3_column_bytes(all.get(), 1))))
            return;
    }
    if (rc != SQLITE_DONE)
        engineError(db_, rc);
}

bool FindIndex::buildFew(const QByteArray& name, const KeySet& keys)
{
    few_ = true;
    ids_.assign(keys.size(), kNoValue);
    bool few = true;
    readAll(name, keys, [&](qsizetype position, std::string folded) {
        const std::uint8_t id = idOf(folded);
        if (id == kNoValue)
            return few = false;
        ids_[size_t(position)] = id;
        return true;
    });
    if (!few) {
        few_ = false;
        std::vector<std::uint8_t>().swap(ids_);
        std::vector<std::string>().swap(values_);
    }
    return few;
}

void FindIndex::buildSorted(const QByteArray& name, const KeySet& keys)
{
    // All folded texts in one buffer, sorted through small entries; both go when the build ends.
    struct Entry {
        std::uint64_t lead;
        std::uint32_t offset, size, position;
    };
    std::string texts;
    std::vector<Entry> entries;
    entries.reserve(keys.size());
    readAll(name, keys, [&](qsizetype position, const std::string& folded) {
        entries.push_back({leadingBytes(folded.data(), folded.size()), std::uint32_t(texts.size()),
                           std::uint32_t(folded.size()), std::uint32_t(position)});
        texts += folded;
        return true;
    });
    std::sort(entries.begin(), entries.end(), [&texts](const Entry& a, const Entry& b) {
        if (a.lead != b.lead)
            return a.lead < b.lead;
        if (a.size <= 8 || b.size <= 8)
            return a.size < b.size;  // the same first bytes, and one of them ends there
        const int c = std::memcmp(texts.data() + a.offset + 8, texts.data() + b.offset + 8,
                                  std::min(a.size, b.size) - 8);
        return c != 0 ? c < 0 : a.size < b.size;
    });
    sorted_.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        sorted_[i] = entries[i].position;
    std::vector<Entry>().swap(entries);
    std::string().swap(texts);
#ifdef __GLIBC__
    // The build's scratch space was large; give it back rather than keep it for the heap.
    malloc_trim(0);
#endif
}

std::uint8_t FindIndex::idOf(const std::string& folded)
{
    for (size_t id = 0; id < values_.size(); ++id)
        if (values_[id] == folded)
            return std::uint8_t(id);
    if (values_.size() >= kNoValue)
        return kNoValue;
    values_.push_back(folded);
    return std::uint8_t(values_.size() - 1);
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
            ids_[size_t(position)] = idOf(*folded);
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

}  // namespace kestrine
