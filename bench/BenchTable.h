#pragma once
// The one table that `make bench` ends with: for every operation and size, our median beside
// its floor's (what raw SQLite or a bare Qt window takes for the same work), their ratio, the
// target and whether it was met.
//
// A benchmark named BM_<Op>_Ours/<size> (or BM_<Op>_Engine/<size>, or BM_<Op>/<size>) pairs with
// BM_<Op>_Floor/<size> (or BM_<Op>Floor/<size>), or with a floor it measures itself (floorCounter);
// any other benchmark shows as a row of its own without a floor. A benchmark that sets the
// counter "resident_kb" is a memory figure: the table shows that counter, not the time.
// Every benchmark runs kRepetitions times; the table shows medians, with the spread (the
// coefficient of variation of the repetitions) beside ours.
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

namespace benchtable {

inline constexpr int kRepetitions = 10;

struct Target {
    double maxRatio = 0;  // ours / floor at most this; 0: no such target
    std::map<long, double> maxMicros;  // ours at most this many microseconds, by size
    std::map<long, double> maxKb;  // ours at most this many kilobytes, by size
};

struct Row {
    std::string op;  // the <Op> of the benchmark names
    std::string label;  // what the table calls it
    std::string floorOp;  // the floor's <Op>, when it is another operation's
    std::string floorCounter;  // the counter (microseconds) in which ours reports its floor
    Target target;
    int order = 0;  // rows print in order, then by name
};

// Says how an operation's rows read, before the benchmarks run (KESTRINE_TABLE_ROW below):
//   benchtable::Describe("Find", "FindFirst 'zz*'").ratioAtMost(1.5).order(130)
class Describe {
public:
    Describe(std::string op, std::string label);
    Describe& floor(std::string op);
    // The floor is measured in the same runs as ours, each run of ours beside one of the floor,
    // and ours reports it in this counter, in microseconds: no machine's drift between the two.
    Describe& floorCounter(std::string counter);
    Describe& ratioAtMost(double ratio);
    Describe& microsAtMost(long size, double micros);
    Describe& kbAtMost(long size, double kb);
    Describe& order(int order);
    bool done();  // registers the row

private:
    Row row_;
};

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void printTable() const;

private:
    struct Figure {
        double value = 0;  // microseconds, or kilobytes for a memory figure
        double cv = 0;  // spread, as a fraction of the mean
        bool memory = false;
        std::map<std::string, double> counters;  // medians
    };
    std::map<std::pair<std::string, long>, Figure> figures_;  // by (benchmark function, size)
};

}  // namespace benchtable

// Registers a row description at start-up.
#define KESTRINE_TABLE_ROW_NAME2(line) kestrineTableRow##line
#define KESTRINE_TABLE_ROW_NAME(line) KESTRINE_TABLE_ROW_NAME2(line)
#define KESTRINE_TABLE_ROW(...)                                                                              \
    [[maybe_unused]] static const bool KESTRINE_TABLE_ROW_NAME(__LINE__) = (__VA_ARGS__).done()

// The usual settings of a measured benchmark: kRepetitions runs, medians and spread reported.
#define KESTRINE_MEASURED(bm) bm->Repetitions(benchtable::kRepetitions)->ReportAggregatesOnly(true)
