#pragma once
// Putting a new file where another one may be: the new file is written whole under a
// temporary name in the destination's folder and only then given the chosen name, so the
// chosen name always holds either the old file or the whole new one, never half of either.
#include <QString>

namespace kestrine {

// What a path holds, as far as whole-file work cares.
enum class FileKind { Missing, NotRegular, Empty, NotDatabase, Database };
FileKind fileKind(const QString& path);
// Throws unless `path` is a file whose bytes can be read (3024 missing, 3051 not a file).
void requireRegularFile(const QString& path);
// Throws unless `path` is a database file (3024 missing, 3343 anything else).
void requireDatabaseFile(const QString& path);

// A new empty file beside `destination` (same folder, so a rename never crosses a disk),
// named after it. Throws when the folder cannot take it. Removes itself and its journal
// unless released.
class TempBeside {
public:
    explicit TempBeside(const QString& destination);
    ~TempBeside();
    TempBeside(const TempBeside&) = delete;
    TempBeside& operator=(const TempBeside&) = delete;

    const QString& path() const { return path_; }
    // Flushes the written file to the disk and gives it `permissionsOf`'s permissions.
    void finish(const QString& permissionsOf);
    // Replaces whatever `destination` holds, in one step.
    void replace(const QString& destination);
    // Takes `destination` only when nothing is there yet (3204 otherwise).
    void placeNew(const QString& destination);

private:
    QString path_;
    bool released_ = false;
};

// Gives `from` a second name `to` without touching its bytes; fails (3204) when `to` exists.
// Where the file system has no second names, `from` is renamed instead.
void keepUnder(const QString& from, const QString& to);

// Flushes a folder's entries (a rename) to the disk.
void syncFolderOf(const QString& path);

}  // namespace kestrine
