#include "health/BreachList.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "shell/CRegSettings.h"

namespace kestrine {

namespace {

constexpr int kHashDigits = 40;
// What one probe of the search reads: a few lines of some 45 bytes each.
constexpr qint64 kProbeBytes = 256;
// Below this the rest of the range is read in one go and walked line by line.
constexpr qint64 kScanBytes = 8192;
// The quick check at open: the lines that start within this many bytes, at most kCheckedLines.
constexpr qint64 kCheckBytes = 64 * 1024;
constexpr int kCheckedLines = 1000;
// No line of the published form comes near this; a longer one means the file is not that form.
constexpr qint64 kLongestLine = 128;

bool isUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// A line without its end: 40 upper-case hex digits, a colon and a count.
bool wellFormed(const char* line, qsizetype length)
{
    if (length > 0 && line[length - 1] == '\r')
        --length;
    if (length < kHashDigits + 2 || line[kHashDigits] != ':')
        return false;
    if (!std::all_of(line, line + kHashDigits, isUpperHex))
        return false;
    return std::all_of(line + kHashDigits + 1, line + length, [](char c) { return c >= '0' && c <= '9'; });
}

// The count after the colon of a line that starts at `line` and may run to `end`.
quint64 countOf(const char* line, const char* end)
{
    quint64 count = 0;
    bool any = false;
    for (const char* c = line + kHashDigits + 1; c < end && *c >= '0' && *c <= '9'; ++c) {
        count = count * 10 + quint64(*c - '0');
        any = true;
    }
    return any ? count : 1;  // a line that names the hash says it was seen at least once
}

const QString kNotUsed = QStringLiteral(" Passwords are not looked up in it.");

}  // namespace

QString breachListFile(const CRegSettings& settings)
{
    return settings.GetSetting(kSettings, kBreachListFileKey).trimmed();
}

BreachList::BreachList(const QString& path) : path_(path)
{
    check();
}

void BreachList::fail(Status status, const QString& text)
{
    status_ = status;
    statusText_ = text;
    file_.close();
}

BreachList::Sha1 BreachList::sha1(const QByteArray& passwordUtf8)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(passwordUtf8);
    const QByteArray result = hash.result();
    Sha1 out {};
    std::memcpy(out.data(), result.constData(), out.size());
    return out;
}

bool BreachList::readAt(qint64 offset, qint64 length, QByteArray& into)
{
    length = std::min(length, size_ - offset);
    into.resize(qsizetype(std::max<qint64>(length, 0)));
    if (length <= 0)
        return true;
    if (!file_.seek(offset) || file_.read(into.data(), length) != length) {
        fail(Status::Unreadable, QStringLiteral("The breach list %1 could not be read (%2).")
                                         .arg(QDir::toNativeSeparators(path_), file_.errorString())
                                     + kNotUsed);
        return false;
    }
    return true;
}

void BreachList::check()
{
    const QString shown = QDir::toNativeSeparators(path_);
    if (path_.isEmpty()) {
        status_ = Status::NotSet;
        statusText_ = QStringLiteral("No breach list is set, so passwords are not looked up in one.");
        return;
    }
    const QFileInfo info(path_);
    if (!info.exists()) {
        fail(Status::Missing, QStringLiteral("The breach list %1 was not found.").arg(shown) + kNotUsed);
        return;
    }
    file_.setFileName(path_);
    if (!info.isFile() || !file_.open(QIODevice::ReadOnly)) {
        const QString why = info.isFile() ? file_.errorString() : QStringLiteral("it is not a file");
        fail(Status::Unreadable,
             QStringLiteral("The breach list %1 cannot be read (%2).").arg(shown, why) + kNotUsed);
        return;
    }
    size_ = file_.size();
    status_ = Status::Ready;  // for the reads below
    QByteArray head;
    if (!readAt(0, kCheckBytes, head))
        return;
    const bool wholeFile = head.size() == size_;
    const char* previous = nullptr;
    int line = 0;
    for (qsizetype start = 0; start < head.size() && line < kCheckedLines;) {
        qsizetype end = head.indexOf('\n', start);
        if (end < 0) {
            if (!wholeFile && head.size() - start <= kLongestLine)
                break;  // the rest of this line lies beyond what was read
            end = head.size();  // the file's last line, without an end
        }
        ++line;
        const char* text = head.constData() + start;
        if (!wellFormed(text, end - start)) {
            fail(Status::Refused,
                 QStringLiteral(
                     "The breach list %1 is not in the form Kestrine reads: line %2 is not a SHA-1 hash "
                     "in 40 upper-case hexadecimal digits, a colon and a count.")
                         .arg(shown)
                         .arg(line)
                     + kNotUsed);
            return;
        }
        if (previous && std::memcmp(previous, text, kHashDigits) >= 0) {
            fail(Status::Refused,
                 QStringLiteral("The breach list %1 is not sorted by hash: line %2 does not come "
                                "after line %3.")
                         .arg(shown)
                         .arg(line)
                         .arg(line - 1)
                     + kNotUsed);
            return;
        }
        previous = text;
        start = end + 1;
    }
    if (line == 0) {
        fail(Status::Refused, QStringLiteral("The breach list %1 holds no hashes.").arg(shown) + kNotUsed);
        return;
    }
    statusText_ = QStringLiteral("Passwords are looked up in the breach list %1.").arg(shown);
}

std::optional<quint64> BreachList::count(const QByteArray& passwordUtf8)
{
    return count(sha1(passwordUtf8));
}

std::optional<quint64> BreachList::count(const Sha1& hash)
{
    if (!ready())
        return std::nullopt;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char target[kHashDigits];
    for (size_t i = 0; i < hash.size(); ++i) {
        target[2 * i] = kDigits[hash[i] >> 4];
        target[2 * i + 1] = kDigits[hash[i] & 15];
    }

    // The target's line, if there is one, starts at or after `lo` (always a line's start) and
    // before `hi`.
    qint64 lo = 0;
    qint64 hi = size_;
    while (hi - lo > kScanBytes) {
        const qint64 mid = lo + (hi - lo) / 2;
        // From the byte before the middle, so that a line starting right at it is seen.
        if (!readAt(mid - 1, kProbeBytes, buffer_))
            return std::nullopt;
        const qsizetype newline = buffer_.indexOf('\n');
        if (newline < 0) {
            fail(Status::Refused,
                 QStringLiteral("The breach list %1 is not in the form Kestrine reads: it has a "
                                "line far longer than a hash and a count.")
                         .arg(QDir::toNativeSeparators(path_))
                     + kNotUsed);
            return std::nullopt;
        }
        const qint64 lineStart = mid + newline;
        if (lineStart >= hi) {
            hi = mid;
            continue;
        }
        if (newline + 1 + kHashDigits + 1 > buffer_.size()) {
            if (!readAt(lineStart, kProbeBytes, buffer_))
                return std::nullopt;
        } else {
            buffer_.remove(0, newline + 1);
        }
        if (buffer_.size() < kHashDigits) {
            hi = mid;  // a short last line: nothing at or after the middle to compare
            continue;
        }
        const int order = std::memcmp(buffer_.constData(), target, kHashDigits);
        if (order == 0)
            return countOf(buffer_.constData(), buffer_.constData() + buffer_.size());
        if (order < 0)
            lo = lineStart;
        else
            hi = mid;
    }
    // The rest: every line that starts before `hi`, read in one go with the last one whole.
    if (!readAt(lo, hi - lo + kLongestLine, buffer_))
        return std::nullopt;
    const char* data = buffer_.constData();
    const qsizetype end = buffer_.size();
    for (qsizetype start = 0; start < end && lo + start < hi;) {
        qsizetype next = buffer_.indexOf('\n', start);
        if (next < 0)
            next = end;
        if (next - start >= kHashDigits) {
            const int order = std::memcmp(data + start, target, kHashDigits);
            if (order == 0)
                return countOf(data + start, data + next);
            if (order > 0)
                break;
        }
        start = next + 1;
    }
    return quint64(0);
}

}  // namespace kestrine
