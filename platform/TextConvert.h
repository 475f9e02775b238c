#pragma once
// Conversions of setting texts. Each returns nothing when the text does not convert, so the
// caller can leave its value as it was.
#include <QDate>
#include <QString>
#include <optional>

namespace kestrine {

// "True"/"False" in any letter case, or a number (non-zero is true).
std::optional<bool> textToBoolean(const QString& text);
// The nearest whole number (halves to the even one), within the 16-bit range.
std::optional<qint16> textToSmallInt(const QString& text);
// A single-precision number, as window placements are stored.
std::optional<double> textToNumber(const QString& text);
QString booleanText(bool value);  // "True" / "False"
// Twips as the text of a single-precision number (whole numbers have no decimal part); a value
// outside what a single or a 64-bit whole number holds raises the overflow error (6).
QString numberText(double value);

// The user's short date format, always with a four-digit year so dates read back unchanged.
QString shortDateFormat();
QString toShortDate(const QDate& date);
// Reads a date written in the user's short date format, with a four-digit year or in the older
// two-digit form; a two-digit year falls in the hundred years from 80 back to 19 ahead of today.
std::optional<QDate> fromShortDate(const QString& text, const QDate& today = QDate::currentDate());
// The same for a given date format.
std::optional<QDate> fromDateText(const QString& text, const QString& format, const QDate& today);
// Dates shown to the user: "mm/dd/yyyy".
QString toDisplayDate(const QDate& date);

}  // namespace kestrine
