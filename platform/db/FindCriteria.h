#pragma once
// Find criteria are data, not SQL: `[Field] Like 'pattern'`, apostrophes doubled inside the
// literal, is parsed into a field of table Data and a compiled Like pattern. Anything else is
// refused, so no text a user typed can ever change what the engine does.
#include "platform/db/LikePattern.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace kestrine {

struct FindCriteria {
    int fieldIndex = -1;  // into Database::fieldNames()
    QString field;  // the field's own spelling
    LikePattern pattern;

    // Throws AppError 3077 for any other shape, 3070 for a name that is not one of the seven
    // fields, 93 for a broken pattern.
    static FindCriteria parse(QStringView criteria);
};

}  // namespace kestrine
