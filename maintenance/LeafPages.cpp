/*
 * Decodes SQLite table pages straight from a file's bytes, without the engine, to find rows or to
 * count them. Both jobs start with readLayout, whose page size and usable size the later
 * arithmetic depends on. The row reader then gathers the free list and goes through the remaining
 * pages in file order, handing each decoded cell to the caller's callback, whichever table it
 * belongs to. The counter instead descends from one root page and uses the parents' keys to
 * estimate what a damaged page held. The overloads that take a path map the file and pass it to
 * those that take an image.
 */
#include "maintenance/LeafPages.h"

#include <QFile>
#include <QStringDecoder>
#include <cstring>
#include <optional>
#include <unordered_set>

namespace kestrine {

namespace {

constexpr quint8 kTableLeaf = 0x0d;

// The file's bytes with bounds-checked reads; every read past the end fails.
class Bytes {
public:
    Bytes(const uchar* data, qint64 size) : data_(data), size_(size) { }
    qint64 size() const { return size_; }
    // Compares n with size_ - at rather than at + n with size_, so a huge offset or length cannot
    // overflow the sum.
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at <= size_ && n <= size_ - at; }
    std::optional<quint32> be(qint64 at, int n) const
    {
        if (!has(at, n))
            return std::nullopt;
        quint32 v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | data_[at + i];
        return v;
    }
    // Unchecked, unlike be(): the caller must have established that the offset and the bytes it
    // goes on to read lie in the file.
    const uchar* at(qint64 offset) const { return data_ + offset; }

private:
    const uchar* data_;
    qint64 size_;
};

// SQLite's variable-length integer: up to nine bytes, big-endian.
std::optional<quint64> varint(const uchar* p, qint64 left, int& used)
{
    // Seven bits come from each byte while its top bit is set: 0x81 0x05 gives 1 * 128 + 5 = 133,
    // with `used` at 2. `used` is left alone on failure.
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (i >= left)
            return std::nullopt;
        // The ninth byte has no continuation bit and gives all eight of its bits, which makes 8 *
        // 7 + 8 = 64.
        if (i == 8) {
            v = (v << 8) | p[i];
            used = 9;
            return v;
        }
        v = (v << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) {
            used = i + 1;
            return v;
        }
    }
    return std::nullopt;
}

struct Layout {
    qint64 pageSize;
    qint64 usable;
    qint64 pages;
    int encoding;  // 1 UTF-8, 2 UTF-16le, 3 UTF-16be
};

// The check for 100 bytes comes first because the reads of header fields below are dereferenced
// without a test.
std::optional<Layout> readLayout(const Bytes& file)
{
    static const QByteArray magic("SQLite format 3\0", 16);
    if (!file.has(0, 100) || QByteArray(reinterpret_cast<const char*>(file.at(0)), 16) != magic)
        return std::nullopt;
    const quint32 raw = *file.be(16, 2);
    // 65536 does not fit the two-byte field, so the format writes it as 1.
    const qint64 pageSize = raw == 1 ? 65536 : raw;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)))
        return std::nullopt;
    const qint64 reserved = *file.be(20, 1);
    const int encoding = int(*file.be(56, 4));
    if (pageSize - reserved < 480 || encoding < 1 || encoding > 3)
        return std::nullopt;
    // The division rounds down, so a page cut off at the end of the file is not counted and page
    // numbers up to `pages` lie wholly in the file.
    return Layout {pageSize, pageSize - reserved, file.size() / pageSize, encoding};
}

// Every page on the free list (trunk and leaf pages); nothing when the list does not add up.
std::optional<std::unordered_set<qint64>> freePages(const Bytes& file, const Layout& l)
{
    std::unordered_set<qint64> free;
    const qint64 expected = *file.be(36, 4);
    qint64 trunk = *file.be(32, 4);
    while (trunk != 0) {
        // A page that is already in the set means the list loops or shares pages; without this
        // test a looping list would never end.
        if (trunk > l.pages || !free.insert(trunk).second || qint64(free.size()) > l.pages)
            return std::nullopt;
        const qint64 base = (trunk - 1) * l.pageSize;
        const auto next = file.be(base, 4), count = file.be(base + 4, 4);
        // A trunk page holds the next trunk, a count and then the leaf numbers. With 4096 usable
        // bytes at most (4096 - 8) / 4 = 1022 numbers fit, and this limit is what lets the loop
        // below dereference its reads.
        if (!next || !count || *count > quint32((l.usable - 8) / 4))
            return std::nullopt;
        for (quint32 i = 0; i < *count; ++i) {
            const qint64 leaf = *file.be(base + 8 + 4 * i, 4);
            if (leaf == 0 || leaf > l.pages || !free.insert(leaf).second)
                return std::nullopt;
        }
        trunk = *next;
    }
    if (qint64(free.size()) != expected)
        return std::nullopt;
    return free;
}

// Keeps references to the file and the layout, so both must outlive the reader.
class PageReader {
public:
    PageReader(const Bytes& file, const Layout& layout, int columns) : f_(file), l_(layout), columns_(columns)
    { }

    // The cells of one table leaf page.
    void page(qint64 number, const std::function<void(const LeafRow&)>& row) const
    {
        const qint64 base = (number - 1) * l_.pageSize;
        // Page 1 is passed over: it begins with the file header and holds the schema. The caller
        // must keep `number` within the layout's page count, since the reads here are dereferenced
        // untested.
        if (number < 2 || *f_.be(base, 1) != kTableLeaf)
            return;
        const quint32 cells = *f_.be(base + 3, 2);
        if (8 + 2 * qint64(cells) > l_.usable)
            return;
        for (quint32 i = 0; i < cells; ++i) {
            const qint64 pointer = *f_.be(base + 8 + 2 * i, 2);
            // A pointer into the header or the pointer array, or past the usable part, costs that
            // one cell; the others on the page are still tried.
            if (pointer < 8 + 2 * qint64(cells) || pointer >= l_.usable)
                continue;
            if (auto decoded = cell(base, pointer))
                row(*decoded);
        }
    }

private:
    std::optional<LeafRow> cell(qint64 base, qint64 pointer) const
    {
        const uchar* p = f_.at(base + pointer);
        qint64 left = l_.usable - pointer;
        int used = 0;
        const auto payloadSize = varint(p, left, used);
        if (!payloadSize || *payloadSize > quint64(1) << 31)
            return std::nullopt;
        p += used, left -= used;
        const auto rowid = varint(p, left, used);
        if (!rowid)
            return std::nullopt;
        p += used, left -= used;

        const qint64 size = qint64(*payloadSize);
        // A payload above maxLocal keeps its start in the cell and the rest on overflow pages.
        // With 4096 usable bytes maxLocal is 4061 and minLocal 489. A size of 5000 gives k = 489 +
        // 4511 % 4092 = 908, leaving 4092 bytes, exactly one overflow page. A size of 4500 gives k
        // = 4500, which is too much, so 489 bytes stay.
        const qint64 maxLocal = l_.usable - 35;
        const qint64 minLocal = (l_.usable - 12) * 32 / 255 - 23;
        qint64 local = size;
        if (size > maxLocal) {
            const qint64 k = minLocal + (size - minLocal) % (l_.usable - 4);
            local = k <= maxLocal ? k : minLocal;
        }
        if (local > left)
            return std::nullopt;
        QByteArray payload(reinterpret_cast<const char*>(p), local);
        if (local < size) {
            if (local + 4 > left)
                return std::nullopt;
            qint64 next = *Bytes(p, left).be(local, 4);
            // An overflow page starts with the number of the next one, followed by up to usable -
            // 4 bytes of payload. Remembering the pages visited rejects a chain that returns to
            // itself.
            std::unordered_set<qint64> seen;
            while (payload.size() < size) {
                if (next < 2 || next > l_.pages || !seen.insert(next).second)
                    return std::nullopt;
                const qint64 at = (next - 1) * l_.pageSize;
                const qint64 take = std::min(size - payload.size(), l_.usable - 4);
                if (!f_.has(at, 4 + take))
                    return std::nullopt;
                payload.append(reinterpret_cast<const char*>(f_.at(at + 4)), take);
                next = *f_.be(at, 4);
            }
        }
        auto values = record(payload);
        if (!values)
            return std::nullopt;
        return LeafRow {qint64(*rowid), std::move(*values)};
    }

    // The record format, strictly: the header's types must account for every byte.
    std::optional<QVariantList> record(const QByteArray& payload) const
    {
        const auto* p = reinterpret_cast<const uchar*>(payload.constData());
        const qint64 size = payload.size();
        int used = 0;
        const auto headerSize = varint(p, size, used);
        // The header size counts its own varint, so it can be no smaller than the bytes just used.
        if (!headerSize || qint64(*headerSize) < used || qint64(*headerSize) > size)
            return std::nullopt;
        QList<quint64> types;
        for (qint64 at = used; at < qint64(*headerSize);) {
            const auto type = varint(p + at, qint64(*headerSize) - at, used);
            // Types 10 and 11 are reserved by SQLite and do not belong in a stored record, so they
            // mark the cell as damaged.
            if (!type || *type == 10 || *type == 11)
                return std::nullopt;
            types << *type;
            at += used;
        }
        // Fewer values than columns are accepted, because SQLite leaves rows short when a column
        // is added to the table later.
        if (types.isEmpty() || types.size() > columns_)
            return std::nullopt;
        QVariantList values;
        qint64 at = qint64(*headerSize);
        for (quint64 type : types) {
            static const int intBytes[] = {0, 1, 2, 3, 4, 6, 8};
            qint64 n = 0;
            if (type >= 1 && type <= 6)
                n = intBytes[type];
            else if (type == 7)
                n = 8;
            else if (type >= 12)
                n = qint64((type - 12) / 2);
            // Halving keeps n from going negative even for the largest 64-bit type, so this one
            // comparison bounds the reads of the value below.
            if (n > size - at)
                return std::nullopt;
            const uchar* v = p + at;
            if (type == 0) {
                values << QVariant();
            } else if (type >= 1 && type <= 6) {
                // Starting from -1 when the top bit is set extends the sign: the bytes FF 38 give
                // -200, not 65336.
                qint64 x = (v[0] & 0x80) ? -1 : 0;
                for (qint64 i = 0; i < n; ++i)
                    x = qint64(quint64(x) << 8 | v[i]);
                values << QVariant(x);
            } else if (type == 7) {
                quint64 bits = 0;
                for (int i = 0; i < 8; ++i)
                    bits = bits << 8 | v[i];
                double d;
                std::memcpy(&d, &bits, 8);
                values << QVariant(d);
            } else if (type == 8 || type == 9) {
                // The types 8 and 9 are themselves the numbers 0 and 1 and take no bytes in the
                // body.
                values << QVariant(qint64(type - 8));
            } else if (type % 2 == 0) {
                // From 12 on, even types are blobs and odd ones texts: 16 is a blob of two bytes,
                // 17 a text of two.
                values << QVariant(QByteArray(reinterpret_cast<const char*>(v), n));
            } else {
                auto text = decode(QByteArray(reinterpret_cast<const char*>(v), n));
                if (!text)
                    return std::nullopt;
                values << QVariant(*text);
            }
            at += n;
        }
        // Bytes left over mean that the header does not describe this body, so the whole record is
        // refused.
        if (at != size)
            return std::nullopt;
        return values;
    }

    std::optional<QString> decode(const QByteArray& bytes) const
    {
        QStringDecoder decoder(l_.encoding == 1   ? QStringConverter::Utf8
                               : l_.encoding == 2 ? QStringConverter::Utf16LE
                                                  : QStringConverter::Utf16BE);
        QString text = decoder(bytes);
        // Asked only after the text is built, since the conversion runs as the QString is made.
        // Badly encoded text loses the whole row instead of bringing in replacement characters.
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }

    const Bytes& f_;
    const Layout& l_;
    int columns_;
};

constexpr quint8 kTableInterior = 0x05;

// Walks a table b-tree from its root, counting what each page accounts for.
class RowCounter {
public:
    RowCounter(const Bytes& file, const Layout& layout) : f_(file), l_(layout) { }

    // `low` is the largest rowid that lies before this page (exclusive), `high` the largest it
    // may hold (inclusive); nothing for no bound.
    void walk(qint64 number, std::optional<qint64> low, std::optional<qint64> high, int depth)
    {
        if (!counted_)
            return;
        const qint64 base = (number - 1) * l_.pageSize;
        // A page reached a second time is treated as damaged, which ends loops and keeps its cells
        // from being counted twice. The depth limit bounds the recursion.
        if (number < 2 || number > l_.pages || depth > 40 || !seen_.insert(number).second)
            return damaged(low, high);
        const auto type = f_.be(base, 1);
        const auto cells = f_.be(base + 3, 2);
        if (!type || !cells)
            return damaged(low, high);
        if (*type == kTableLeaf) {
            if (8 + 2 * qint64(*cells) > l_.usable)
                return damaged(low, high);
            // Takes the cell count from the page header without decoding the cells.
            rows_ += *cells;
            return;
        }
        if (*type != kTableInterior || 12 + 2 * qint64(*cells) > l_.usable)
            return damaged(low, high);
        // Every key must lie after the one before it and within the page's own bounds, or the
        // page itself is damaged and none of its children's bounds can be believed.
        QList<std::pair<qint64, qint64>> children;  // page, largest rowid
        std::optional<qint64> previous = low;
        for (quint32 i = 0; i < *cells; ++i) {
            const auto pointer = f_.be(base + 12 + 2 * i, 2);
            // An interior cell needs at least five bytes: four for the child's page number and one
            // for the key.
            if (!pointer || *pointer < 12 + 2 * qint64(*cells) || *pointer + 5 > l_.usable)
                return damaged(low, high);
            const auto child = f_.be(base + *pointer, 4);
            int used = 0;
            const auto key = varint(f_.at(base + *pointer + 4), l_.usable - *pointer - 4, used);
            if (!child || !key || (previous && qint64(*key) <= *previous) || (high && qint64(*key) > *high))
                return damaged(low, high);
            children.append({qint64(*child), qint64(*key)});
            previous = qint64(*key);
        }
        const auto right = f_.be(base + 8, 4);
        if (!right)
            return damaged(low, high);
        // The children are walked only now that the whole page has passed. Had they been walked
        // while it was being checked, a late fault would count the page's range on top of rows
        // already added. With keys 10 and 25 under a high of 40, the children get the ranges up to
        // 10, 11 to 25 and 26 to 40.
        previous = low;
        for (const auto& [child, key] : children) {
            walk(child, previous, key, depth + 1);
            previous = key;
        }
        walk(qint64(*right), previous, high, depth + 1);
    }

    std::optional<qint64> rows() const { return counted_ ? std::optional<qint64>(rows_) : std::nullopt; }

private:
    // Adds the width of the range as if each rowid in it were in use, so gaps count as rows: low
    // 10 and high 25 add 15, and no low with high 10 adds 10. Without an upper bound of at least 1
    // the whole count is given up.
    void damaged(std::optional<qint64> low, std::optional<qint64> high)
    {
        if (!high || *high < 1) {
            counted_ = false;
            return;
        }
        rows_ += *high - std::max<qint64>(low.value_or(0), 0);
    }

    const Bytes& f_;
    const Layout& l_;
    qint64 rows_ = 0;
    bool counted_ = true;
    std::unordered_set<qint64> seen_;
};

}  // namespace

std::optional<qint64> countTableRows(const QString& path, qint64 rootPage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 100)
        return std::nullopt;
    // The mapping lasts no longer than `file`, so the counting has to finish before this function
    // returns.
    const uchar* data = file.map(0, file.size());
    if (!data)
        return std::nullopt;
    return countTableRows(data, file.size(), rootPage);
}

std::optional<qint64> countTableRows(const unsigned char* image, qint64 size, qint64 rootPage)
{
    const Bytes bytes(image, size);
    const auto layout = readLayout(bytes);
    if (!layout)
        return std::nullopt;
    RowCounter counter(bytes, *layout);
    // The root gets no bounds, so damage in the root itself, or along its rightmost edge, leaves
    // no count.
    counter.walk(rootPage, std::nullopt, std::nullopt, 0);
    return counter.rows();
}

bool readLeafRows(const QString& path, int columns, const std::function<void(const LeafRow&)>& row,
                  const std::function<void()>& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 100)
        return false;
    const uchar* data = file.map(0, file.size());
    if (!data)
        return false;
    return readLeafRows(data, file.size(), columns, row, progress);
}

bool readLeafRows(const unsigned char* image, qint64 size, int columns,
                  const std::function<void(const LeafRow&)>& row, const std::function<void()>& progress)
{
    const Bytes bytes(image, size);
    const auto layout = readLayout(bytes);
    if (!layout)
        return false;
    // Settled before the first callback, so a false return means that no row was handed out.
    const auto freed = freePages(bytes, *layout);
    if (!freed)
        return false;
    const PageReader reader(bytes, *layout, columns);
    for (qint64 page = 2; page <= layout->pages; ++page) {
        if (!freed->count(page))
            reader.page(page, row);
        // Called by page number, for free pages too, so progress keeps moving through long
        // stretches that give no rows.
        if (progress && page % 256 == 0)
            progress();
    }
    return true;
}

}  // namespace kestrine
