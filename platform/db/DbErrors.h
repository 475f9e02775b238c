#pragma once
// Error numbers raised by the record engine. They follow the numbering that callers of a
// desktop database engine have always tested for, so a handler can tell "nothing to write"
// from a real failure by number alone.
#include "platform/Errors.h"

namespace kestrine::dberr {

inline constexpr int InvalidPattern = 93;  // a Like pattern with an open [ or a z-a range
inline constexpr int OutOfMemory = 7;
inline constexpr int EngineFailure = 3000;  // an engine failure with no better number
inline constexpr int InvalidArgument = 3001;
inline constexpr int NothingToWrite = 3020;  // Update or CancelUpdate without AddNew or Edit
inline constexpr int NoCurrentRecord = ErrNoCurrentRecord;  // 3021
inline constexpr int FileNotFound = 3024;
inline constexpr int DiskFull = 3026;
inline constexpr int PasswordNeeded = 3029;  // an encrypted file opened without its password
inline constexpr int WrongPassword = 3031;  // not the password the file was encrypted with
inline constexpr int ReadOnly = 3027;
inline constexpr int DiskError = 3043;
inline constexpr int Corrupt = 3049;
inline constexpr int CannotOpen = 3051;  // a folder, or no permission to read
inline constexpr int UnknownCriteriaField = 3070;
inline constexpr int CriteriaSyntax = 3077;
inline constexpr int TableNotFound = 3078;
inline constexpr int RecordDeleted = 3167;  // the row was removed since the key set was built
inline constexpr int ChangedSince = 3197;  // the record was changed since the version in hand
inline constexpr int DatabaseExists = 3204;
inline constexpr int Locked = 3218;
inline constexpr int FieldNotFound = ErrItemNotFound;  // 3265
inline constexpr int UnrecognisedFormat = 3343;
inline constexpr int ObjectClosed = 3420;

// True for the one failure of Update that callers may treat as harmless.
inline bool isNothingToWrite(const AppError& e)
{
    return e.number == NothingToWrite;
}

}  // namespace kestrine::dberr
