/*
 * Reads setting texts and dates leniently and writes them in a fixed form. Numbers go through
 * textToNumber, which the boolean and 16-bit readers build on, so they share its trimming and
 * locale rules. Dates go through fromDateText, which tries the given format, then the same format
 * with a two-digit year, then ISO. That second step turns the format into a regular expression and
 * works out the century from a reference day. A failed reading returns nothing, while numberText
 * throws when the value is too large.
 */
#include "platform/TextConvert.h"

#include "platform/Errors.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace kestrine {

std::optional<double> textToNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The C locale goes first, so a text with a decimal point reads the same whatever the system's
    // locale is.
    double value = QLocale::c().toDouble(t, &ok);
    if (!ok)
        value = QLocale::system().toDouble(t, &ok);
    // The parser also accepts infinity and not-a-number texts, which no caller could use as a size
    // or a flag.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> textToBoolean(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // So "-1" is true and "0.0" is false, while a word such as "yes" converts to nothing.
    if (const auto number = textToNumber(t))
        return *number != 0.0;
    return std::nullopt;
}

std::optional<qint16> textToSmallInt(const QString& text)
{
    const auto number = textToNumber(text);
    if (!number)
        return std::nullopt;
    // 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(*number);  // default rounding: halves to even
    // Checked after rounding and before the cast, which would be undefined out of range: 32767.4
    // passes as 32767, but 32767.5 becomes 32768 and is refused.
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(rounded);
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString numberText(double value)
{
    // A value that a single cannot hold, or a whole one past 64 bits, has no text: converting
    // it would be undefined, so it is the overflow error the caller traps.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        throw AppError(ErrOverflow, QStringLiteral("Kestrine"), QStringLiteral("Overflow"));
    const float single = static_cast<float>(value);
    // The two ends differ because -2^63 fits in 64 bits and 2^63 does not.
    if (single >= kLimit || single < -kLimit)
        throw AppError(ErrOverflow, QStringLiteral("Kestrine"), QStringLiteral("Overflow"));
    // Written as an integer because seven significant digits would turn 12345678 into an exponent
    // form.
    if (single == std::floor(single))
        return QString::number(static_cast<qint64>(single));
    // Seven digits hide the noise of single precision, so 0.1 is written as 0.1.
    return QString::number(single, 'g', 7);
}

QString shortDateFormat()
{
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    // A two-digit year would read back in the wrong century.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    // "M/d/yy" becomes "M/d/yyyy"; the lookarounds keep a year that already has four letters from
    // matching.
    format.replace(shortYear, QStringLiteral("yyyy"));
    return format;
}

QString toShortDate(const QDate& date)
{
    return date.toString(shortDateFormat());
}

namespace {

// The century of a two-digit year: the one that puts it from 80 years back to 19 ahead of today.
int fullYear(int twoDigits, const QDate& today)
{
    const int first = today.year() - 80;
    // With today in 2025 first is 1945, so 45 gives 1945 and 44 gives 2044. The added 100 is
    // needed because the remainder of a negative number is negative.
    return first + ((twoDigits - first) % 100 + 100) % 100;
}

std::optional<int> monthFromName(QString name)
{
    if (name.endsWith(u'.'))
        name.chop(1);
    // The system's names win over the English ones, and a closing dot is dropped on both sides, so
    // "Jan." matches "Jan".
    for (const QLocale& locale : {QLocale::system(), QLocale::c()})
        for (const auto form : {QLocale::ShortFormat, QLocale::LongFormat})
            for (int month = 1; month <= 12; ++month) {
                QString candidate = locale.monthName(month, form);
                if (candidate.endsWith(u'.'))
                    candidate.chop(1);
                if (candidate.compare(name, Qt::CaseInsensitive) == 0)
                    return month;
            }
    return std::nullopt;
}

// A date whose format has a two-digit year, read field by field: Qt would put the year in the
// 1900s, and so also refuse 29 February 2000.
std::optional<QDate> fromTwoDigitYear(const QString& text, const QString& format, const QDate& today)
{
    // Built in step with fields: the letter at position f describes capture group f + 1, so a new
    // capturing group needs a letter too.
    QString pattern;
    QString fields;  // one letter a captured field: d day, M month, N month name, y year
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'') {  // quoted text; two quotes stand for one
            QString literal;
            qsizetype j = i + 1;
            for (; j < format.size(); ++j) {
                if (format.at(j) == u'\'') {
                    if (j + 1 < format.size() && format.at(j + 1) == u'\'') {
                        literal += u'\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                literal += format.at(j);
            }
            pattern += QRegularExpression::escape(literal);
            // Steps past the closing quote; an unclosed one has taken the rest of the format as
            // literal text.
            i = j + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < format.size() && format.at(i + n) == c)
            ++n;
        i += n;
        if (c == u'y') {
            if (n != 2)
                return std::nullopt;
            pattern += QStringLiteral("(\\d{2})");
            fields += u'y';
        } else if ((c == u'd' || c == u'M') && n <= 2) {
            // One or two digits whatever the padding, so "5/3/24" also reads under "dd/MM/yy".
            pattern += QStringLiteral("(\\d{1,2})");
            fields += c;
        } else if (c == u'M') {
            pattern += QStringLiteral("(\\p{L}+\\.?)");
            fields += u'N';
        } else if (c == u'd') {
            // Not captured, or the later groups would no longer line up with fields.
            pattern += QStringLiteral("\\p{L}+\\.?");  // the weekday's name adds nothing
        } else {
            pattern += QRegularExpression::escape(QString(n, c));
        }
    }
    const QRegularExpression expression(u'^' + pattern + u'$', QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // A part the format lacks stays 0, which makes the date invalid and the result empty.
    int day = 0, month = 0, year = 0;
    for (qsizetype f = 0; f < fields.size(); ++f) {
        const QString part = match.captured(int(f) + 1);
        const QChar field = fields.at(f);
        if (field == u'd') {
            day = part.toInt();
        } else if (field == u'M') {
            month = part.toInt();
        } else if (field == u'N') {
            const auto named = monthFromName(part);
            if (!named)
                return std::nullopt;
            month = *named;
        } else {
            year = fullYear(part.toInt(), today);
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

}  // namespace

std::optional<QDate> fromDateText(const QString& text, const QString& format, const QDate& today)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QDate date = QDate::fromString(t, format);
    if (!date.isValid()) {
        QString twoDigit = format;
        twoDigit.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
        // The century needs a real year to count from, so an invalid reference day gives way to
        // the current date.
        const QDate reference = today.isValid() ? today : QDate::currentDate();
        if (const auto older = fromTwoDigitYear(t, twoDigit, reference))
            date = *older;
    }
    // Last resort, so "2024-03-05" is understood even when the user's format differs.
    if (!date.isValid())
        date = QDate::fromString(t, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> fromShortDate(const QString& text, const QDate& today)
{
    return fromDateText(text, shortDateFormat(), today);
}

QString toDisplayDate(const QDate& date)
{
    // Independent of the locale: 5 March 2024 is always "03/05/2024".
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

}  // namespace kestrine
