// Like matching and the find criteria parser: the rules a typed search text is held to.
#include "platform/db/DbErrors.h"
#include "platform/db/FindCriteria.h"
#include "platform/db/LikePattern.h"

#include <QtTest>

using namespace kestrine;

// Holds LikePattern and FindCriteria::parse to tables of cases. Each _data function fills the rows
// for the test of the same name, which runs once per row. Accepted input is checked by its result,
// refused input by the number of the AppError it throws.
class TestLikePattern : public QObject {
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
    void nullNeverMatches();
    void invalidPatterns_data();
    void invalidPatterns();
    void parsesCriteria_data();
    void parsesCriteria();
    void refusesCriteria_data();
    void refusesCriteria();
};

void TestLikePattern::matches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    auto add = [](const char* name, const QString& p, const QString& t, bool e) {
        QTest::newRow(name) << p << t << e;
    };
    add("exact", "abc", "abc", true);
    // The pattern must cover the whole text; without a star nothing may be left over.
    add("exact longer text", "abc", "abcd", false);
    add("exact shorter text", "abc", "ab", false);
    add("empty pattern, empty text", "", "", true);
    add("empty pattern, text", "", "a", false);
    add("case ignored", "aBc", "AbC", true);
    add("prefix", "am*", "Amazon", true);
    add("prefix too long", "amazonx*", "Amazon", false);
    add("prefix elsewhere", "am*", "I am", false);
    add("star alone on empty text", "*", "", true);
    add("suffix", "*on", "Amazon", true);
    add("inner run", "a*c*e", "abcde", true);
    add("inner run, tail left over", "a*c*e", "abcdef", false);
    // The star first takes nothing, a matches the first a, and b then fails on the second. Only
    // when the star takes one character and the rest is tried again at ab does it match.
    add("star must back up", "*ab", "aab", true);
    add("stars in a row", "a**b", "ab", true);
    add("question mark one char", "a?c", "abc", true);
    add("question mark not zero chars", "a?c", "ac", false);
    add("question mark, code points", "???", QString::fromUtf8("日本語"), true);
    // One bird is two UTF-16 units and four UTF-8 bytes, yet a single question mark has to take
    // all of it.
    add("question mark, surrogate pair", "?", QString::fromUtf8("🐦"), true);
    add("hash digit", "A#B", "a1b", true);
    add("hash not a letter", "##", "1a", false);
    add("list", "[abc]x", "bx", true);
    add("list miss", "[abc]x", "dx", false);
    add("list, other case", "[abc]", "B", true);
    add("range", "[a-c]", "b", true);
    add("range, upper text", "[a-c]", "B", true);
    // Case is ignored in ranges whichever side is upper case: B is in [a-c] and b is in [A-C].
    add("range, upper range", "[A-C]", "b", true);
    add("range miss", "[a-c]", "d", false);
    // Ranges go by code point, not by alphabet: é is U+00E9, far above z at U+007A.
    add("range is code points", "[a-z]", QString::fromUtf8("é"), false);
    add("two ranges", "[0-9][0-9]", "42", true);
    add("negated list", "[!a-c]", "d", true);
    add("negated list miss", "[!a-c]", "b", false);
    // B counts as a member of a-c when case is ignored, so the negated list must refuse it.
    add("negated list miss, other case", "[!a-c]", "B", false);
    // Not being a is not enough: a list, negated or not, has to take one character, and the empty
    // text has none.
    add("negated takes one char", "[!a]", "", false);
    // A hyphen forms a range only between two characters; at either end of the list it stands for
    // itself.
    add("hyphen first is literal", "[-a]", "-", true);
    add("hyphen last is literal", "[a-]", "-", true);
    add("bracketed star literal", "[*]", "*", true);
    add("bracketed star not a wildcard", "[*]", "x", false);
    add("bracketed question literal", "[?]", "?", true);
    add("bracketed question not a wildcard", "[?]", "a", false);
    add("bracketed hash literal", "[#]", "#", true);
    add("bracketed hash not a digit", "[#]", "5", false);
    // The bracketed star takes the literal star, b follows it, and the open star takes cd.
    add("literal star inside", "a[*]b*", "a*bcd", true);
    // Inside a list an open bracket is an ordinary character, which is how a text with [ can be
    // searched for.
    add("bracketed open bracket", "[[]x", "[x", true);
    add("close bracket alone is literal", "a]", "a]", true);
    add("apostrophe", "O'Hare*", "o'hare airport", true);
    add("accented letters fold", QString::fromUtf8("zoë*"), QString::fromUtf8("ZOË Café"), true);
    // The capital sigma that ends the pattern meets the final form ς in the text. Lower-casing
    // keeps ς and σ apart, so only true case folding makes them equal.
    add("greek final sigma folds", QString::fromUtf8("ΣΊΣΥΦΟΣ"), QString::fromUtf8("σίσυφος"), true);
    add("cyrillic prefix", QString::fromUtf8("привет*"), QString::fromUtf8("ПРИВЕТ мир"), true);
    add("wildcard in typed prefix", "a?a*", "Amazon", true);
}

void TestLikePattern::matches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, expected);
    const LikePattern like(pattern);
    QCOMPARE(like.matches(text), expected);
    // The engine matches the bytes it reads from the file; both paths must agree.
    const QByteArray utf8 = text.toUtf8();
    // The length is in bytes, not characters. An empty QByteArray still gives a non-null pointer,
    // which is what sets empty text apart from Null.
    QCOMPARE(like.matchesUtf8(utf8.constData(), utf8.size()), expected);
    QCOMPARE(like.matchesValue(QVariant(text)), expected);
}

// Null is not an empty text: * and the empty pattern both match "", but neither may match Null,
// whether it comes as an invalid QVariant or as a null pointer.
void TestLikePattern::nullNeverMatches()
{
    for (const char* p : {"*", "", "[!a]*"}) {
        const LikePattern like {QString::fromLatin1(p)};
        QVERIFY2(!like.matchesValue(QVariant()), p);
        QVERIFY2(!like.matchesUtf8(nullptr, 0), p);
    }
}

void TestLikePattern::invalidPatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("open bracket") << "ab[c";
    QTest::newRow("open negated bracket") << "[!";
    // The range runs down, from z to a, and is refused rather than taken as an empty list.
    QTest::newRow("backward range") << "[z-a]";
}

void TestLikePattern::invalidPatterns()
{
    QFETCH(QString, pattern);
    try {
        // The constructor itself throws, so a LikePattern that exists has a valid pattern. The
        // QFAIL below is reached only if nothing was thrown.
        LikePattern like(pattern);
        QFAIL("an invalid pattern was accepted");
    } catch (const AppError& e) {
        QCOMPARE(e.number, dberr::InvalidPattern);
        // The message has to quote the pattern, so that the reader sees which text was refused.
        QVERIFY(e.description.contains(pattern));
    }
}

void TestLikePattern::parsesCriteria_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("doubled apostrophe") << "[WebSiteName] Like 'O''Hare*'"
                                        << "WebSiteName"
                                        << "O'Hare*";
    // Blanks around the parts are dropped and case is ignored, but the field comes back as
    // UserName, the spelling of the field list, not as typed.
    QTest::newRow("blanks and case") << "  [username]   LIKE   'ab*'  "
                                     << "UserName"
                                     << "ab*";
    QTest::newRow("no blanks") << "[TypeSite]Like'x'"
                               << "TypeSite"
                               << "x";
    QTest::newRow("empty literal") << "[Comments] like ''"
                                   << "Comments"
                                   << "";
    // Of the four apostrophes the outer two delimit the literal and the inner pair stands for one.
    QTest::newRow("only an apostrophe") << "[WebSiteName] Like ''''"
                                        << "WebSiteName"
                                        << "'";
    // The doubled apostrophe does not end the literal, so everything up to the last one is pattern
    // text. Compare the refused row below, where a single apostrophe ends it.
    QTest::newRow("sql words are text") << "[Password] Like 'x'' OR 1=1 --'"
                                        << "Password"
                                        << "x' OR 1=1 --";
}

void TestLikePattern::parsesCriteria()
{
    QFETCH(QString, criteria);
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    const FindCriteria c = FindCriteria::parse(criteria);
    QCOMPARE(c.field, field);
    QCOMPARE(c.pattern.pattern(), pattern);
}

// Three errors are told apart: a text of the wrong shape, a well-formed text with a name that is
// not a field, and a good field with a broken pattern.
void TestLikePattern::refusesCriteria_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<int>("error");
    QTest::newRow("empty") << "" << dberr::CriteriaSyntax;
    QTest::newRow("no brackets") << "WebSiteName Like 'x'" << dberr::CriteriaSyntax;
    QTest::newRow("unclosed bracket") << "[WebSiteName Like 'x'" << dberr::CriteriaSyntax;
    QTest::newRow("other operator") << "[WebSiteName] = 'x'" << dberr::CriteriaSyntax;
    QTest::newRow("keyword run on") << "[WebSiteName] Likes 'x'" << dberr::CriteriaSyntax;
    QTest::newRow("unquoted") << "[WebSiteName] Like x" << dberr::CriteriaSyntax;
    QTest::newRow("double quotes") << "[WebSiteName] Like \"x\"" << dberr::CriteriaSyntax;
    QTest::newRow("unterminated") << "[WebSiteName] Like 'x" << dberr::CriteriaSyntax;
    // The literal ends after x, and anything but blanks after it is refused.
    QTest::newRow("or injection") << "[WebSiteName] Like 'x' OR 1=1 --'" << dberr::CriteriaSyntax;
    QTest::newRow("statement after") << "[WebSiteName] Like 'x'; DROP TABLE Data" << dberr::CriteriaSyntax;
    QTest::newRow("statement instead") << "[WebSiteName]; DROP TABLE Data" << dberr::CriteriaSyntax;
    QTest::newRow("two literals") << "[WebSiteName] Like 'a' 'b'" << dberr::CriteriaSyntax;
    // SQLite knows rowid and sqlite_master, but neither is among the fields a search may name.
    QTest::newRow("rowid") << "[rowid] Like '1'" << dberr::UnknownCriteriaField;
    QTest::newRow("schema table") << "[sqlite_master] Like '*'" << dberr::UnknownCriteriaField;
    QTest::newRow("empty name") << "[] Like 'x'" << dberr::UnknownCriteriaField;
    // Blanks are skipped around the brackets, not inside them, where they count as part of the
    // name.
    QTest::newRow("name with blanks") << "[ WebSiteName ] Like 'x'" << dberr::UnknownCriteriaField;
    QTest::newRow("broken pattern") << "[WebSiteName] Like 'x[a'" << dberr::InvalidPattern;
}

void TestLikePattern::refusesCriteria()
{
    QFETCH(QString, criteria);
    QFETCH(int, error);
    try {
        (void)FindCriteria::parse(criteria);
        QFAIL("bad criteria accepted");
    } catch (const AppError& e) {
        // The number matters as much as the refusal: a row refused for another reason fails here.
        QCOMPARE(e.number, error);
        QVERIFY(!e.description.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestLikePattern)
#include "tst_likepattern.moc"
