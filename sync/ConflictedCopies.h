#pragma once
// The copies a sync engine makes of the database beside it when two machines changed it at
// once: Syncthing's "<name>.sync-conflict-<date>-<time>-<device>.mdb", Nextcloud's
// "<name> (conflicted copy <date> <time>).mdb" and Dropbox's "<name> (<who>'s conflicted copy
// <date>).mdb". A file manager's "<name> (1).mdb" is not one. Each is merged into the database
// and then moved into the folder "Merged copies" beside it, never deleted. Widget-free.
#include <QString>
#include <QStringList>
#include <vector>

#include "sync/RecordMerge.h"
#include "sync/SealedCopy.h"

namespace kestrine {

class Database;

// Whether `fileName` (a bare name) is a sync engine's conflicted copy of the database `dbName`.
bool isConflictedCopy(const QString& dbName, const QString& fileName);

// The conflicted copies beside `dbPath`, by one listing of its folder, oldest name first.
QStringList findConflictedCopies(const QString& dbPath);

QString mergedCopiesFolder(const QString& dbPath);

struct CopyMerge {
    QString file;  // the copy's name as it was found
    QString movedTo;  // where it is now; empty when it could not be merged or moved
    MergeReport report;
    QString error;  // why it was left where it was
};

// Merges every conflicted copy beside the database into it and moves each one merged into the
// "Merged copies" folder (made private when new); a copy that cannot be read stays where it is.
// An encrypted copy with a salt of its own needs the database's password: `ask` gets it, once.
std::vector<CopyMerge> mergeConflictedCopies(Database& database, const CopyOpener::Ask& ask = {});

}  // namespace kestrine
