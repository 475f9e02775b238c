/*
 * Turns a search condition into a field index, the field's listed spelling and a compiled pattern.
 * The text form is read left to right by one cursor, then handed to the lookup by name, so both
 * share one field check and one pattern compilation. Syntax is settled first: a malformed text
 * that also names an unknown field reports the syntax error.
 */
#include "platform/db/FindCriteria.h"

#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"

namespace kestrine {

namespace {

AppError syntaxError(QStringView criteria, const char* why)
{
    return AppError(dberr::CriteriaSyntax, QStringLiteral("Recordset"),
                    QStringLiteral("Syntax error in criteria \"%1\": %2. Expected [Field] Like 'pattern'.")
                        .arg(criteria.toString(), QLatin1String(why)));
}

}  // namespace

FindCriteria FindCriteria::parse(QStringView criteria)
{
    const qsizetype n = criteria.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && criteria[i].isSpace())
            ++i;
    };

    skipBlanks();
    if (i == n || criteria[i] != u'[')
        throw syntaxError(criteria, "it must start with a field name in square brackets");
    // The name is taken exactly as written up to the first ], so blanks inside the brackets count
    // and a name cannot contain ].
    const qsizetype nameStart = ++i;
    while (i < n && criteria[i] != u']')
        ++i;
    if (i == n)
        throw syntaxError(criteria, "the field name has no closing ]");
    const QStringView name = criteria.sliced(nameStart, i - nameStart);
    ++i;

    skipBlanks();
    static const QString likeWord = QStringLiteral("Like");
    // The length is tested first because sliced() needs the whole range to lie inside the text. No
    // blank is required around the word: [F]Like'a*' passes.
    if (n - i < likeWord.size()
        || criteria.sliced(i, likeWord.size()).compare(likeWord, Qt::CaseInsensitive) != 0)
        throw syntaxError(criteria, "the only comparison allowed is Like");
    i += likeWord.size();
    skipBlanks();
    if (i == n || criteria[i] != u'\'')
        throw syntaxError(criteria, "Like must be followed by a text in apostrophes");

    QString literal;
    ++i;
    for (;;) {
        if (i == n)
            throw syntaxError(criteria, "the text has no closing apostrophe");
        if (criteria[i] == u'\'') {
            // A doubled apostrophe stands for one, so 'O''Brien*' yields O'Brien*. The bound on i
            // + 1 keeps the look-ahead inside the text when the closing apostrophe comes last.
            if (i + 1 < n && criteria[i + 1] == u'\'') {
                literal += u'\'';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        literal += criteria[i++];
    }
    skipBlanks();
    if (i != n)
        throw syntaxError(criteria, "nothing may follow the text");

    return like(name, literal);
}

FindCriteria FindCriteria::like(QStringView field, QStringView pattern)
{
    const QStringList& fields = Database::fieldNames();
    // The field is settled before the pattern is compiled, so an unknown name with a broken
    // pattern reports 3070, not 93.
    for (int f = 0; f < fields.size(); ++f)
        if (field.compare(fields[f], Qt::CaseInsensitive) == 0)
            return FindCriteria {f, fields[f], LikePattern(pattern)};
    throw AppError(dberr::UnknownCriteriaField, QStringLiteral("Recordset"),
                   QStringLiteral("'%1' in the criteria is not a field of table Data.").arg(field.toString()));
}

FindCriteria FindCriteria::like(int fieldIndex, QStringView pattern)
{
    const QStringList& fields = Database::fieldNames();
    // This also stops -1, the index of a default FindCriteria, before it reaches the list.
    if (fieldIndex < 0 || fieldIndex >= fields.size())
        throw AppError(dberr::UnknownCriteriaField, QStringLiteral("Recordset"),
                       QStringLiteral("Field %1 in the criteria is not a field of table Data.").arg(fieldIndex));
    return FindCriteria {fieldIndex, fields[fieldIndex], LikePattern(pattern)};
}

}  // namespace kestrine
