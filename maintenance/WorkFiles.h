#pragma once
// Putting a new file where another one may be: the new file is written whole in the
// destination's folder, without a name where the system allows it (else under a hidden
// temporary one), and only then given the chosen name, so the chosen name always holds either
// the old file or the whole new one, never half of either. New files are their owner's alone.
#include <QString>

#include "platform/PrivateFile.h"

namespace kestrine {

// What a path holds, as far as whole-file work cares.
enum class FileKind { Missing, NotRegular, Empty, NotDatabase, Database };
FileKind fileKind(const QString& path);
// Throws unless `path` is a file whose bytes can be read (3024 missing, 3051 not a file).
void requireRegularFile(const QString& path);
// Throws unless `path` is a database file (3024 missing, 3343 anything else).
void requireDatabaseFile(const QString& path);

// A new empty file (mode 0600) beside `destination` (same folder, so a rename never crosses a
// disk). Throws when the folder cannot take it. Leaves nothing behind unless it took its name.
class TempBeside {
public:
    explicit TempBeside(const QString& destination);
    ~TempBeside();
    TempBeside(const TempBeside&) = delete;
    TempBeside& operator=(const TempBeside&) = delete;

    // The name SQLite and QFile open it by (see NewFile::path).
    QString path() const { return file_.path(); }
    // Flushes the written file to the disk.
    void finish();
    // Replaces whatever `destination` holds, in one step.
    void replace(const QString& destination);
    // Takes `destination` only when nothing is there yet (3204 otherwise).
    void placeNew(const QString& destination);

private:
    NewFile file_;
    QString destination_;
};

// Gives `from` a second name `to` without touching its bytes; fails (3204) when `to` exists.
// Where the file system has no second names, `from` is renamed instead.
void keepUnder(const QString& from, const QString& to);

}  // namespace kestrine
