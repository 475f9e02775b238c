#pragma once
// Exporting every login record to a CSV file in our own layout (the seven field names as its
// header), with login names and passwords deciphered, into a file only its owner can read.
#include <QString>
#include <QStringList>

namespace kestrine {

class Database;
class FieldCipher;

struct ExportResult {
    qsizetype exported = 0;
    QStringList notExported;  // "Record 5 (Amazon): the password cannot be deciphered. ..."
};

// Reads every record in the order the record set shows them. A record whose login name or
// password does not decipher is left out of the file and listed. Throws AppError when the
// records cannot be read or the file cannot be written (the file is then not there).
ExportResult exportRecords(Database& database, const FieldCipher& cipher, const QString& path);

}  // namespace kestrine
