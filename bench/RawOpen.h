#pragma once
// The file opened by plain SQLite for a bench's floor, with the flags the engine opens its files
// with: without SQLITE_OPEN_NOMUTEX the floor would pay for a mutex that the engine does not take.
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace benchraw {

inline sqlite3* rawOpen(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "bench open failed: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
    return db;
}

}  // namespace benchraw
