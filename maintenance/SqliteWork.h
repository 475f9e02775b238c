#pragma once
// What the whole-file work shares: a raw connection that runs no check of its own (a damaged
// file must open for its repair), and a pace for the caller's progress calls.
#include <QElapsedTimer>
#include <QString>
#include <memory>

#include "maintenance/DatabaseFiles.h"
#include "platform/db/SqliteUtil.h"

namespace kestrine {

// Opens `path`, which must exist; never creates it. Functions in its schema stay untrusted.
// `path` may be a new file's name without a name (NewFile::path).
std::unique_ptr<detail::Connection> openForWork(const QString& path, bool readOnly);

// Runs statements that return nothing the caller needs; throws the engine's error.
void execWork(sqlite3* db, const char* sql, const QString& action, const QString& path);

// Calls the caller's progress at the start and then about every 25 ms, however often it is
// asked; attached to a connection, SQLite asks while a long statement runs.
class ProgressPacer {
public:
    explicit ProgressPacer(const WorkProgress& progress);
    void tick();
    void attach(sqlite3* db);
    void detach(sqlite3* db);

private:
    const WorkProgress& progress_;
    QElapsedTimer since_;
    bool started_ = false;
};

}  // namespace kestrine
