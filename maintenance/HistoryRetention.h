#pragma once
// How long the record history is kept: old versions are dropped from a compacted copy, never
// from the file the user works in, so a compaction is the one moment history goes.
#include <QDateTime>
#include <QtGlobal>

struct sqlite3;

namespace kestrine {

class CRegSettings;

struct HistoryRetention {
    int keepDays = 0;  // versions replaced longer ago are dropped; 0 keeps them for ever
    int keepVersions = 0;  // per record, the newest this many are kept; 0 keeps them all
    bool on() const { return keepDays > 0 || keepVersions > 0; }
};

// "HistoryKeepDays" and "HistoryKeepVersions" in section "Settings"; a value that is missing,
// does not convert or is below 0 counts as 0.
HistoryRetention readHistoryRetention(const CRegSettings& settings);

// Removes from table DataHistory of the open database every row older than `keepDays` before
// `now`, and per record every row but the newest `keepVersions`. The current records in Data are
// never touched. Returns how many rows went; a file without history has none to lose.
qint64 applyHistoryRetention(sqlite3* db, const HistoryRetention& retention, const QDateTime& now);

}  // namespace kestrine
