#pragma once
// Find criteria are data, not SQL: a field of table Data and a compiled Like pattern. A caller
// that holds the two (the search panel) builds them with like(); one that holds a criteria text
// `[Field] Like 'pattern'`, apostrophes doubled inside the literal, has it parsed. Anything else
// is refused, so no text a user typed can ever change what the engine does.
#include "platform/db/LikePattern.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace kestrine {

struct FindCriteria {
    int fieldIndex = -1;  // into Database::fieldNames()
    QString field;  // the field's own spelling
    LikePattern pattern;

    // The field by its name (letter case ignored) and the pattern as it stands: nothing in it
    // is unquoted. Throws AppError 3070 for a name that is not one of the seven fields, 93 for a
    // broken pattern.
    static FindCriteria like(QStringView field, QStringView pattern);
    // The field by its index; 3070 for one outside the seven.
    static FindCriteria like(int fieldIndex, QStringView pattern);

    // Throws AppError 3077 for any other shape, 3070 for a name that is not one of the seven
    // fields, 93 for a broken pattern.
    static FindCriteria parse(QStringView criteria);
};

}  // namespace kestrine
