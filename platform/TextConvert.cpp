#include "platform/TextConvert.h"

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
    double value = QLocale::c().toDouble(t, &ok);
    if (!ok)
        value = QLocale::system().toDouble(t, &ok);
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
    if (const auto number = textToNumber(t))
        return *number != 0.0;
    return std::nullopt;
}

std::optional<qint16> textToSmallInt(const QString& text)
{
    const auto number = textToNumber(text);
    if (!number)
        return std::nullopt;
    const double rounded = std::nearbyint(*number);   // default rounding: halves to even
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(rounded);
}

QString booleanText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString numberText(double value)
{
    const float single = static_cast<float>(value);
    if (single == std::floor(single))
        return QString::number(static_cast<qint64>(single));
    return QString::number(single, 'g', 7);
}

QString shortDateFormat()
{
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    // A two-digit year would read back in the wrong century.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(shortYear, QStringLiteral("yyyy"));
    return format;
}

QString toShortDate(const QDate& date) { return date.toString(shortDateFormat()); }

std::optional<QDate> fromShortDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QDate date = QDate::fromString(t, shortDateFormat());
    if (!date.isValid())
        date = QLocale::system().toDate(t, QLocale::ShortFormat);
    if (!date.isValid())
        date = QDate::fromString(t, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString toDisplayDate(const QDate& date) { return date.toString(QStringLiteral("MM/dd/yyyy")); }

}  // namespace kestrine
