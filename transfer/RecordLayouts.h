#pragma once
// The CSV layouts whose columns we know: our own export and the exports of the common browsers
// and password managers. A file's first row of column names picks its layout; the layout says
// which of the seven record fields each column fills.
#include <QList>
#include <QString>
#include <QStringList>

namespace kestrine {

// Where a column's values go. The first seven are the record's fields in table order.
enum class ColumnRole {
    UserName,
    WebSiteName,
    LoginName,
    Password,
    WebSiteAdd,
    TypeSite,
    Comments,
    Extra,  // kept at the end of Comments as "column: value", as nothing else holds it
    Ignored,  // the other program's own bookkeeping (ids, times, favourite marks)
};
inline constexpr int kRecordFieldCount = 7;

struct LayoutColumn {
    QStringList names;  // the column's name and its other spellings, any letter case
    ColumnRole role;
    bool required;
};

struct RecordLayout {
    QString name;  // as the user knows the program that writes it
    QList<LayoutColumn> columns;
};

// In the order they are tried: a header that fits two layouts takes the first.
const QList<RecordLayout>& knownLayouts();

// The layout a file's header fits, and the role of each of its columns.
struct ColumnMapping {
    const RecordLayout* layout = nullptr;
    QStringList header;  // the column names as the file spells them
    QList<ColumnRole> roles;  // one per column

    bool has(ColumnRole role) const { return roles.contains(role); }
    // The file's names of the columns that fill `role`, in file order.
    QStringList columnsFor(ColumnRole role) const;
    // Whether a row spells the column names again, as two exports pasted into one file do.
    bool isHeader(const QStringList& fields) const;
};

// Throws AppError (number 5) with a sentence for the user when a column name appears twice or
// when no known layout has exactly these columns (every required one, nothing unknown).
ColumnMapping mapColumns(const QStringList& header);

// The header our export writes and our import knows: the seven field names.
QStringList exportHeader();

}  // namespace kestrine
