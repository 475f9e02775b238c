#pragma once
// What the health report needs of the main window, which lives above it: show one record.
#include <QtGlobal>

namespace kestrine {

class RecordLocator {
public:
    virtual ~RecordLocator() = default;
    enum class Outcome {
        Shown,  // the record is the one shown now
        NotInSet,  // no record with that rowid in the set shown (removed, or no database open)
        Editing,  // a record is being added or edited: nothing moves until it is saved or cancelled
    };
    // Makes the record with this rowid of table Data the one the main window shows.
    virtual Outcome showRecord(qint64 rowId) = 0;
};

}  // namespace kestrine
