#pragma once
// The Like comparison of find criteria, matched in our own code so that no typed text ever
// reaches SQL: `*` any run, `?` any one character, `#` one digit, `[list]` one of the listed
// characters or ranges (`[a-z]`), `[!list]` none of them; `[*]`, `[?]`, `[#]` stand for the
// character itself. Letter case is ignored (Unicode case folding); a Null value never matches.
#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>
#include <string>
#include <vector>

namespace kestrine {

class LikePattern {
public:
    // Throws AppError 93 for a pattern with an unclosed `[` or a descending range.
    explicit LikePattern(QStringView pattern);

    bool matches(QStringView text) const;
    bool matchesValue(const QVariant& value) const;  // an invalid (Null) value never matches
    // The same test on UTF-8 bytes straight from the database, without building a QString.
    bool matchesUtf8(const char* text, qsizetype bytes) const;

    QString pattern() const { return pattern_; }

    // For a pattern that is literal characters and one `*` at its end ("abc*", the search box's
    // pattern): those characters with letter case folded, as UTF-8. A text matches exactly when
    // its folded form (foldedUtf8) starts with them. Nothing for any other pattern, and for "*".
    std::optional<std::string> foldedLiteralPrefix() const;
    // A text with every character's letter case folded the way matching folds it, as UTF-8;
    // bytes that are not UTF-8 read as U+FFFD, as in matchesUtf8.
    static std::string foldedUtf8(const char* text, qsizetype bytes);

private:
    enum class Kind : unsigned char { Char, AnyOne, Digit, Set, Star };
    struct Token {
        Kind kind;
        bool negated = false;
        char32_t ch = 0;  // Char: the folded character
        unsigned setBegin = 0;  // Set: ranges_[setBegin, setEnd)
        unsigned setEnd = 0;
    };
    struct Range {
        char32_t lo, hi;
    };

    template <typename Decoder>
    bool run(Decoder next) const;
    bool matchOne(const Token& t, char32_t c) const;
    bool matchSet(const Token& t, char32_t c) const;

    QString pattern_;
    std::vector<Token> tokens_;
    std::vector<Range> ranges_;
    // Literal characters followed by one `*` (the search panel's usual pattern): compared
    // without decoding the rest of the text.
    bool prefixOnly_ = false;
    // No `*` at all: the text must be exactly as long as the token list.
    bool noStar_ = false;
};

}  // namespace kestrine
