#pragma once
// The folder the program starts in, which holds the default database.
#include <QString>

namespace kestrine {

// Started from a desktop menu, the current folder is usually the root folder or one the user
// cannot write; a database can live in neither, so the user's home folder is taken instead.
QString startFolder(const QString& current, const QString& home);

// Makes startFolder() of the process's current folder the current folder, and returns it.
QString enterStartFolder();

}  // namespace kestrine
