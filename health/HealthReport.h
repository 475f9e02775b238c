#pragma once
// The password health report: every record whose password is breached, reused, empty, weak or
// old, worst first, with the reasons in words and a count for each reason. It reads the file
// through a read-only connection of its own, so it can run on a thread of its own while the
// window goes on (HealthReportRun). Widget-free.
//
// No clear password is kept: each is deciphered, looked at and wiped before the next. Reuse is
// found by comparing keyed hashes (a random key for each run), never the texts side by side.
#include <QDateTime>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "records/cipher/FieldCipher.h"

namespace kestrine {

class CRegSettings;
class DatabaseImage;

// The setting that says after how many days a password counts as old (section "Settings").
inline const QString kPasswordMaxAgeDaysKey = QStringLiteral("PasswordMaxAgeDays");
constexpr int kDefaultPasswordMaxAgeDays = 365;
// The setting's value; a missing, unreadable or non-positive one is the default.
int passwordMaxAgeDays(const CRegSettings& settings);

// The reasons, worst first: a breached password is known to attackers, a reused one falls with
// any of its sites, an empty one guards nothing, a weak one is guessed, an old one has had time
// to leak. A password the cipher cannot read cannot be judged at all, so it comes last.
enum class HealthReason { Breached, Reused, Empty, Weak, Old, Undecipherable };
constexpr int kHealthReasonCount = 6;
// "Breached", "Reused", ...: the name of a reason in the counts.
QString reasonName(HealthReason reason);

struct HealthEntry {
    qint64 rowId = 0;  // the record's rowid in table Data
    QString userName, siteName, loginName;  // as the user sees them (the login name deciphered)
    unsigned reasons = 0;  // bit n: HealthReason n
    quint64 breachCount = 0;  // how often the breach list has seen the password
    int othersWithSamePassword = 0;
    int score = 0;  // the strength estimate's score, 0..4
    QString strengthWord;  // "Very weak", ...
    int ageDays = 0;  // days since the password last changed, when known

    bool has(HealthReason reason) const { return reasons & (1u << int(reason)); }
    HealthReason worst() const;
    // Each reason in words, worst first, joined by "; ".
    QString reasonText() const;
};

struct HealthReport {
    std::vector<HealthEntry> entries;  // worst first
    std::array<int, kHealthReasonCount> counts {};  // records with each reason
    int records = 0;  // records looked at
    QString breachListStatus;  // the breach list's sentence for the header
    bool breachListUsed = false;

    int count(HealthReason reason) const { return counts[size_t(reason)]; }
    // "Breached: 1   Reused: 2   ...": every reason with its count.
    QString countsText() const;
    // "3 of 12 records need attention." or "All 12 records look healthy."
    QString summaryText() const;
};

struct HealthOptions {
    QString databasePath;
    // The open database's image, read instead of the file when given: an encrypted file cannot
    // be read from the disk by a connection of the report's own.
    std::shared_ptr<const DatabaseImage> image;
    CipherKeys keys;  // the keys the record model deciphers with
    QString breachListPath;  // empty: none
    int maxAgeDays = kDefaultPasswordMaxAgeDays;
    QDateTime now;  // invalid: the current time
};
// The options from the settings, for the database at `path` and the run's cipher keys.
HealthOptions readHealthOptions(const CRegSettings& settings, const QString& path, const CipherKeys& keys);

// Where a report stands while it runs; read from any thread.
struct HealthProgress {
    std::atomic<bool> stop {false};
    std::atomic<int> done {0};
    std::atomic<int> total {0};
};

// Builds the report on the calling thread. Throws AppError when the file cannot be read;
// returns nothing when `progress.stop` was set meanwhile.
std::unique_ptr<HealthReport> buildHealthReport(const HealthOptions& options, HealthProgress& progress);

// A report built on a thread of its own.
class HealthReportRun {
public:
    explicit HealthReportRun(HealthOptions options);
    ~HealthReportRun();  // stops the thread at its next record and waits for it
    HealthReportRun(const HealthReportRun&) = delete;
    HealthReportRun& operator=(const HealthReportRun&) = delete;

    void cancel() { progress_.stop.store(true); }
    bool cancelled() const { return progress_.stop.load(); }
    bool finished() const { return done_.load(std::memory_order_acquire); }
    void wait();
    int done() const { return progress_.done.load(); }
    int total() const { return progress_.total.load(); }

    // Once finished: the report, or null when it was cancelled or failed (error() says why).
    std::unique_ptr<HealthReport> take() { return std::move(report_); }
    QString error() const { return error_; }

private:
    HealthProgress progress_;
    std::atomic<bool> done_ {false};
    std::unique_ptr<HealthReport> report_;
    QString error_;
    std::thread thread_;
};

}  // namespace kestrine
