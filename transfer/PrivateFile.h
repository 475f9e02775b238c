#pragma once
// A file that only its owner may read, for texts such as an export of every password. It is
// created with owner-only permissions before the first byte goes in, written beside its
// destination and renamed into place, so no other user can ever open it and no half-written
// file stands under the chosen name.
#include <QByteArray>
#include <QString>

namespace kestrine {

// Throws AppError (number 75, path/file access) with the system's reason when the file cannot
// be written; the destination is then as it was.
void writePrivateFile(const QString& path, const QByteArray& bytes);

}  // namespace kestrine
