/*
 * Matches text against a wildcard pattern without regard to case. The constructor turns the
 * pattern into tokens, keeps the contents of bracket lists as ranges in one shared vector, and
 * notes whether a shorter matching loop will do. The match functions differ mainly in the reader
 * that decodes their text; they share run(), which walks tokens and code points together. A
 * pattern of plain characters and a closing star can also be compared as bytes, since
 * foldedLiteralPrefix and foldedUtf8 fold and encode in the same way.
 */
#include "platform/db/LikePattern.h"

#include "platform/db/DbErrors.h"

#include <QChar>

namespace kestrine {

namespace {

// Gives one code point for one, so folding never changes how many characters `?` or a list has to
// take. ASCII is done by arithmetic: 'Q' (81) becomes 'q' (113).
inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Code point readers over the two text forms we see; copyable, so a `*` can remember where
// it started swallowing and resume from there.
struct Utf8Reader {
    const unsigned char* p;
    const unsigned char* end;
    bool next(char32_t& c)
    {
        if (p == end)
            return false;
        const unsigned b = *p++;
        if (b < 0x80) {
            c = b;
            return true;
        }
        int more;
        char32_t v;
        if ((b & 0xE0) == 0xC0) {
            more = 1;
            v = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            more = 2;
            v = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            more = 3;
            v = b & 0x07;
        } else {
            // A stray continuation byte, or one of F8 and above. It is already consumed, so the
            // reader still moves on.
            c = 0xFFFD;
            return true;
        }
        for (int i = 0; i < more; ++i) {
            // A sequence cut short counts as one U+FFFD, and the byte that broke it stays unread:
            // E2 41 gives U+FFFD, then 'A'.
            if (p == end || (*p & 0xC0) != 0x80) {
                c = 0xFFFD;
                return true;
            }
            v = (v << 6) | (*p++ & 0x3F);
        }
        c = v;
        return true;
    }
};

struct Utf16Reader {
    const char16_t* p;
    const char16_t* end;
    bool next(char32_t& c)
    {
        if (p == end)
            return false;
        const char16_t u = *p++;
        // A surrogate pair is one character, so a single `?` takes it whole; an unpaired surrogate
        // passes through as its own value.
        if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p)) {
            c = QChar::surrogateToUcs4(u, *p++);
            return true;
        }
        c = u;
        return true;
    }
};

AppError invalidPattern(QStringView pattern, const char* why)
{
    // Both arguments go into one arg() call, so a "%2" inside the user's pattern is not taken for
    // the second placeholder.
    return AppError(
        dberr::InvalidPattern, QStringLiteral("LikePattern"),
        QStringLiteral("Invalid pattern string '%1': %2.").arg(pattern.toString(), QLatin1String(why)));
}

// Any value the readers produce (up to 21 bits), in the UTF-8 form, which sorts as the values do.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | ((c >> 18) & 0x07));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

LikePattern::LikePattern(QStringView pattern) : pattern_(pattern.toString())
{
    const QList<uint> cps = pattern.toUcs4();
    const qsizetype n = cps.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = cps[i];
        switch (c) {
        case '*':
            // Runs of stars collapse into one, so "ab**" still counts as having a single star and
            // gets the prefix shortcut.
            if (tokens_.empty() || tokens_.back().kind != Kind::Star)
                tokens_.push_back({Kind::Star});
            break;
        case '?': tokens_.push_back({Kind::AnyOne}); break;
        case '#': tokens_.push_back({Kind::Digit}); break;
        case '[': {
            // The first ] closes the list, so a ] cannot be a member of one; outside a list it is
            // an ordinary character.
            qsizetype close = i + 1;
            while (close < n && cps[close] != ']')
                ++close;
            if (close == n)
                throw invalidPattern(pattern, "a [ has no closing ]");
            qsizetype k = i + 1;
            const bool negated = k < close && cps[k] == '!';
            if (negated)
                ++k;
            if (!negated && close - k == 0) {
                // "[]" stands for the empty text: it matches without taking a character.
                i = close;
                break;
            }
            if (!negated && close - k == 1) {
                // "[*]", "[?]", "[#]", "[[]": one literal character.
                tokens_.push_back({Kind::Char, false, fold(cps[k])});
                i = close;
                break;
            }
            // Negated lists come here even with one member, because "[!a]" has to take a character
            // other than 'a'.
            Token t {Kind::Set, negated};
            t.setBegin = unsigned(ranges_.size());
            while (k < close) {
                // A dash makes a range only with a character on both sides inside the list: "[a-]"
                // holds 'a' and '-', and "[a-c-e]" holds a to c, '-' and 'e'.
                if (k + 2 < close && cps[k + 1] == '-') {
                    if (cps[k] > cps[k + 2])
                        throw invalidPattern(pattern, "a range runs backwards");
                    // The ends stay unfolded, and matchSet tries the case forms instead. Folding
                    // "[Z-a]" here would turn an ascending range into z to a.
                    ranges_.push_back({cps[k], cps[k + 2]});
                    k += 3;
                } else {
                    ranges_.push_back({cps[k], cps[k]});
                    ++k;
                }
            }
            t.setEnd = unsigned(ranges_.size());
            tokens_.push_back(t);
            i = close;
            break;
        }
        default: tokens_.push_back({Kind::Char, false, fold(c)}); break;
        }
    }
    qsizetype stars = 0;
    for (const Token& t : tokens_)
        stars += t.kind == Kind::Star;
    // An empty pattern has no stars, so it matches only empty text.
    noStar_ = stars == 0;
    prefixOnly_ = stars == 1 && tokens_.back().kind == Kind::Star;
}

std::optional<std::string> LikePattern::foldedLiteralPrefix() const
{
    // A lone "*" has no prefix to offer. "Ab*" gives "ab", while "a?*" gives nothing because `?`
    // is not a fixed character.
    if (!prefixOnly_ || tokens_.size() < 2)
        return std::nullopt;
    std::string prefix;
    for (size_t p = 0; p + 1 < tokens_.size(); ++p) {
        if (tokens_[p].kind != Kind::Char)
            return std::nullopt;
        appendUtf8(prefix, tokens_[p].ch);
    }
    return prefix;
}

std::string LikePattern::foldedUtf8(const char* text, qsizetype bytes)
{
    std::string out;
    // Null gives the same result as empty text here, whereas matchesUtf8 tells them apart.
    if (!text)
        return out;
    out.reserve(size_t(bytes));
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    Utf8Reader reader {b, b + bytes};
    char32_t c;
    while (reader.next(c))
        appendUtf8(out, fold(c));
    return out;
}

bool LikePattern::matchSet(const Token& t, char32_t c) const
{
    // A character is in the list when it, its folded form or its upper-case form is; that
    // makes [a-z] take 'Q' and [A-Z] take 'q'.
    const char32_t f = fold(c);
    const char32_t u = c < 0x80 ? ((c >= 'a' && c <= 'z') ? c - 32 : c) : QChar::toUpper(c);
    for (unsigned r = t.setBegin; r < t.setEnd; ++r) {
        const Range& range = ranges_[r];
        if ((c >= range.lo && c <= range.hi) || (f >= range.lo && f <= range.hi)
            || (u >= range.lo && u <= range.hi))
            return true;
    }
    return false;
}

inline bool LikePattern::matchOne(const Token& t, char32_t c) const
{
    switch (t.kind) {
    case Kind::Char: return fold(c) == t.ch;
    case Kind::AnyOne: return true;
    case Kind::Digit: return c >= '0' && c <= '9';
    // Negation applies to the whole membership result, so "[!a-z]" refuses 'Q' as well as 'q'.
    case Kind::Set: return matchSet(t, c) != t.negated;
    case Kind::Star: break;
    }
    return false;
}

template <typename Reader>
bool LikePattern::run(Reader cur) const
{
    const size_t m = tokens_.size();
    char32_t c;
    // Once the tokens before the closing star have matched, the rest of the text need not be read.
    if (prefixOnly_) {
        for (size_t p = 0; p + 1 < m; ++p)
            if (!cur.next(c) || !matchOne(tokens_[p], c))
                return false;
        return true;
    }
    if (noStar_) {
        for (size_t p = 0; p < m; ++p)
            if (!cur.next(c) || !matchOne(tokens_[p], c))
                return false;
        return !cur.next(c);
    }
    // Every token but `*` takes exactly one character, so greedy matching that backs up to
    // the last `*` seen finds a match whenever there is one.
    constexpr size_t none = size_t(-1);
    size_t p = 0;
    size_t starAt = none;
    Reader starFrom = cur;
    for (;;) {
        // Records the star as taking nothing yet. Tracing "*ab" on "aab": the second 'a' fails
        // against 'b', the star takes the first 'a', and matching restarts at the second and
        // succeeds.
        while (p < m && tokens_[p].kind == Kind::Star) {
            starAt = p++;
            starFrom = cur;
        }
        if (!cur.next(c))
            break;
        if (p < m && matchOne(tokens_[p], c)) {
            ++p;
            continue;
        }
        if (starAt == none)
            return false;
        starFrom.next(c);  // the `*` swallows one more character
        cur = starFrom;
        p = starAt + 1;
    }
    // The text is used up, so only stars may remain. Backing up would not help, as a longer star
    // leaves even less text for the other tokens.
    while (p < m && tokens_[p].kind == Kind::Star)
        ++p;
    return p == m;
}

bool LikePattern::matches(QStringView text) const
{
    const auto* b = reinterpret_cast<const char16_t*>(text.utf16());
    return run(Utf16Reader {b, b + text.size()});
}

bool LikePattern::matchesValue(const QVariant& value) const
{
    // A null value matches no pattern, not even "*", while an empty string does match "*".
    if (!value.isValid() || value.isNull())
        return false;
    return matches(value.toString());
}

bool LikePattern::matchesUtf8(const char* text, qsizetype bytes) const
{
    if (!text)
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    return run(Utf8Reader {b, b + bytes});
}

}  // namespace kestrine
