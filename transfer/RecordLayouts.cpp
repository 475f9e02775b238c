/*
 * Recognises a CSV export by its first row and says which record field each column fills.
 * mapColumns folds the names in the header, refuses a repeated one, then has fit try the known
 * layouts in list order and returns the first that accepts the whole header; if none does, it
 * throws an error that lists the names it knows. The layout table is built once and shared, and a
 * returned mapping points into it. Matching uses folded names throughout, while the mapping keeps
 * the file's own spelling for messages and the preview.
 */
#include "transfer/RecordLayouts.h"

#include <QSet>

#include "platform/Errors.h"
#include "platform/db/Database.h"

namespace kestrine {

namespace {

using R = ColumnRole;

LayoutColumn need(QStringList names, ColumnRole role)
{
    return {std::move(names), role, true};
}

LayoutColumn may(QStringList names, ColumnRole role)
{
    return {std::move(names), role, false};
}

// Both sides of a comparison must pass through here: " Login_URI " in a file and "login_uri" in
// the table then come out the same.
QString folded(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

bool named(const LayoutColumn& column, const QString& foldedName)
{
    for (const QString& name : column.names)
        if (folded(name) == foldedName)
            return true;
    return false;
}

// The roles of the header's columns under `layout`, or nothing when the header does not fit it.
std::optional<QList<ColumnRole>> fit(const RecordLayout& layout, const QStringList& foldedHeader)
{
    QList<ColumnRole> roles;
    // Each layout column can be claimed once. A file with both Url and Website does not fit
    // 1Password, because they are two spellings of one entry and the second finds it taken.
    QList<bool> used(layout.columns.size(), false);
    for (const QString& name : foldedHeader) {
        qsizetype found = -1;
        for (qsizetype i = 0; i < layout.columns.size() && found < 0; ++i)
            if (!used[i] && named(layout.columns[i], name))
                found = i;
        // An unknown column rules the whole layout out instead of being dropped, so a file's
        // values are not lost without the user being told.
        if (found < 0)
            return std::nullopt;
        used[found] = true;
        roles.append(layout.columns[found].role);
    }
    // Optional columns may be absent, required ones may not. A header of url, username and
    // password fails Chrome here for want of name, then fits Firefox, whose other columns are all
    // optional.
    for (qsizetype i = 0; i < layout.columns.size(); ++i)
        if (layout.columns[i].required && !used[i])
            return std::nullopt;
    return roles;
}

QString quotedName(const QString& name)
{
    return QStringLiteral("\u201C") + name + QStringLiteral("\u201D");
}

}  // namespace

const QList<RecordLayout>& knownLayouts()
{
    // Built on the first call and kept for the life of the program. It must not be changed or
    // rebuilt later, as each ColumnMapping holds a pointer to one of its elements.
    static const QList<RecordLayout> layouts = [] {
        QList<RecordLayout> all;
        RecordLayout own {QStringLiteral("Kestrine"), {}};
        const QStringList fields = Database::fieldNames();
        // The cast relies on the first seven roles standing in the same order as
        // Database::fieldNames(). Reordering either one alone would send imported values to the
        // wrong fields.
        for (int i = 0; i < kRecordFieldCount; ++i)
            own.columns.append(need({fields[i]}, ColumnRole(i)));
        all.append(own);

        all.append(
            {QStringLiteral("Chrome, Chromium or Edge"),
             {need({"name"}, R::WebSiteName), need({"url"}, R::WebSiteAdd), need({"username"}, R::LoginName),
              need({"password"}, R::Password), may({"note"}, R::Comments)}});
        all.append(
            {QStringLiteral("Firefox"),
             {need({"url"}, R::WebSiteAdd), need({"username"}, R::LoginName), need({"password"}, R::Password),
              may({"httpRealm"}, R::Ignored), may({"formActionOrigin"}, R::Ignored),
              may({"guid"}, R::Ignored), may({"timeCreated"}, R::Ignored), may({"timeLastUsed"}, R::Ignored),
              may({"timePasswordChanged"}, R::Ignored)}});
        // Several columns may share a role: folder and collections both go to TypeSite, and fields
        // and login_totp are both Extra, so code that reads a mapping must expect more than one
        // column for a role.
        all.append({QStringLiteral("Bitwarden"),
                    {may({"folder"}, R::TypeSite), may({"collections"}, R::TypeSite),
                     may({"favorite"}, R::Ignored), may({"type"}, R::Ignored), need({"name"}, R::WebSiteName),
                     may({"notes"}, R::Comments), may({"fields"}, R::Extra), may({"reprompt"}, R::Ignored),
                     need({"login_uri"}, R::WebSiteAdd), need({"login_username"}, R::LoginName),
                     need({"login_password"}, R::Password), may({"login_totp"}, R::Extra)}});
        all.append(
            {QStringLiteral("KeePassXC"),
             {need({"Group"}, R::TypeSite), need({"Title"}, R::WebSiteName), need({"Username"}, R::LoginName),
              need({"Password"}, R::Password), need({"URL"}, R::WebSiteAdd), need({"Notes"}, R::Comments),
              may({"TOTP"}, R::Extra), may({"Icon"}, R::Ignored), may({"Last Modified"}, R::Ignored),
              may({"Created"}, R::Ignored)}});
        // Safari's six columns are also a 1Password layout; the mapping is the same either way.
        all.append(
            {QStringLiteral("Safari"),
             {need({"Title"}, R::WebSiteName), need({"URL"}, R::WebSiteAdd), need({"Username"}, R::LoginName),
              need({"Password"}, R::Password), need({"Notes"}, R::Comments), need({"OTPAuth"}, R::Extra)}});
        // Has to stay after Safari for the six shared names to be reported as Safari's. Add a Tags
        // column and Safari refuses the header as unknown, so it lands here.
        all.append({QStringLiteral("1Password"),
                    {need({"Title"}, R::WebSiteName), need({"Url", "Website"}, R::WebSiteAdd),
                     need({"Username"}, R::LoginName), need({"Password"}, R::Password),
                     may({"Notes", "notesPlain"}, R::Comments), may({"OTPAuth"}, R::Extra),
                     may({"Tags"}, R::TypeSite), may({"Favorite"}, R::Ignored), may({"Archived"}, R::Ignored),
                     may({"Type"}, R::Ignored)}});
        all.append(
            {QStringLiteral("LastPass"),
             {need({"url"}, R::WebSiteAdd), need({"username"}, R::LoginName), need({"password"}, R::Password),
              may({"totp"}, R::Extra), need({"extra"}, R::Comments), need({"name"}, R::WebSiteName),
              need({"grouping"}, R::TypeSite), may({"fav"}, R::Ignored)}});
        return all;
    }();
    return layouts;
}

QStringList ColumnMapping::columnsFor(ColumnRole role) const
{
    QStringList names;
    // roles and header run in parallel, one entry for each column of the file, so the same index
    // serves both. A role that no column fills gives an empty list.
    for (qsizetype i = 0; i < roles.size(); ++i)
        if (roles[i] == role)
            names.append(header[i]);
    return names;
}

bool ColumnMapping::isHeader(const QStringList& fields) const
{
    // Besides settling the answer early, equal sizes keep header[i] in range below. Names are
    // compared position by position, so the same names in another order count as an ordinary row.
    if (fields.size() != header.size())
        return false;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (folded(fields[i]) != folded(header[i]))
            return false;
    return true;
}

ColumnMapping mapColumns(const QStringList& header)
{
    QStringList foldedHeader;
    QSet<QString> seen;
    for (const QString& name : header) {
        const QString f = folded(name);
        // Compared after folding, so "URL" and "url " clash, and so do two columns with blank
        // names. Checking before the layouts are tried lets the message name the column at fault.
        if (seen.contains(f))
            throw AppError(ErrInvalidArgument, QStringLiteral("Kestrine"),
                           QStringLiteral("The column %1 appears twice in the first row of the file, so "
                                          "its values cannot be told apart.")
                               .arg(quotedName(name.trimmed())));
        seen.insert(f);
        foldedHeader.append(f);
    }

    for (const RecordLayout& layout : knownLayouts())
        if (const auto roles = fit(layout, foldedHeader))
            return {&layout, header, *roles};

    QStringList names;
    for (const QString& name : header)
        names.append(quotedName(name));
    QStringList layoutNames;
    for (const RecordLayout& layout : knownLayouts())
        layoutNames.append(layout.name);
    // Both texts go into one arg call, which fills the places in a single pass. With chained
    // calls, a column that happens to be named "%2" would be replaced by the list of programs.
    throw AppError(ErrInvalidArgument, QStringLiteral("Kestrine"),
                   QStringLiteral("The columns of this file are not a layout Kestrine knows:\r\n%1\r\n\r\n"
                                  "Kestrine reads the CSV exports of %2, with their first row of column "
                                  "names as those programs write it.")
                       .arg(names.join(QStringLiteral(", ")), layoutNames.join(QStringLiteral("; "))));
}

QStringList exportHeader()
{
    return Database::fieldNames();
}

}  // namespace kestrine
