/*
 * Collects benchmark results and prints them as a table that sets each operation beside its floor
 * and its targets. Describe chains fill a row, and done() files it by operation name in a map
 * shared by the whole program. The reporter stores one figure per function and size as runs
 * arrive. printTable joins figures and rows by name, so it belongs after the runs and after the
 * descriptions.
 */
#include "BenchTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace benchtable {

namespace {

std::map<std::string, Row>& rows()
{
    // Built on the first call, so a description filed during another file's static initialisation
    // still finds the map constructed.
    static std::map<std::string, Row> described;
    return described;
}

bool endsWith(const std::string& s, const std::string& end)
{
    // The length test comes first because the unsigned subtraction would wrap for a shorter
    // string.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string withUnit(double value, bool memory)
{
    char text[32];
    if (memory)
        std::snprintf(text, sizeof text, "%.1f MB", value / 1024.0);
    else if (value >= 10000)
        std::snprintf(text, sizeof text, "%.1f ms", value / 1000.0);
    else if (value >= 100)
        std::snprintf(text, sizeof text, "%.0f us", value);
    else
        std::snprintf(text, sizeof text, "%.2f us", value);
    return text;
}

// Shortens exact multiples only: 2000000 gives "2M" and 5000 gives "5k", but 1500 stays "1500".
// Zero stands for a benchmark without a size.
std::string sizeText(long size)
{
    if (size == 0)
        return "-";
    if (size >= 1000000 && size % 1000000 == 0)
        return std::to_string(size / 1000000) + "M";
    if (size >= 1000 && size % 1000 == 0)
        return std::to_string(size / 1000) + "k";
    return std::to_string(size);
}

}  // namespace

Describe::Describe(std::string op, std::string label)
{
    row_.op = std::move(op);
    row_.label = std::move(label);
}

// Names another operation whose floor benchmark is used; without it, printTable looks under the
// row's own name.
Describe& Describe::floor(std::string op)
{
    row_.floorOp = std::move(op);
    return *this;
}

// A counter of this name in the operation's own figure takes precedence over a separate floor
// benchmark. Its value enters the ratio unconverted, so it must be in the same unit as the figure.
Describe& Describe::floorCounter(std::string counter)
{
    row_.floorCounter = std::move(counter);
    return *this;
}

Describe& Describe::ratioAtMost(double ratio)
{
    row_.target.maxRatio = ratio;
    return *this;
}

// The limit holds for exactly this size, with no scaling to others; a second call for the same
// size replaces the first.
Describe& Describe::microsAtMost(long size, double micros)
{
    row_.target.maxMicros[size] = micros;
    return *this;
}

Describe& Describe::kbAtMost(long size, double kb)
{
    row_.target.maxKb[size] = kb;
    return *this;
}

Describe& Describe::order(int order)
{
    row_.order = order;
    return *this;
}

bool Describe::done()
{
    // Files a copy, so later changes to this object have no effect until done() is called again. A
    // second description of the same operation replaces the first.
    rows()[row_.op] = row_;
    return true;
}

void Reporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Failed runs leave no figure, and zero iterations would divide by zero below.
        if (run.error_occurred || run.iterations == 0)
            continue;
        const std::string& args = run.run_name.args;
        // Only the leading number counts: "1000/8" gives 1000.
        const long size = args.empty() ? 0 : std::atol(args.c_str());
        Figure& f = figures_[{run.run_name.function_name, size}];
        const auto memory = run.counters.find("resident_kb");
        const bool isMemory = memory != run.counters.end();
        // The accumulated time is in seconds over all iterations: 0.5 s over 1000 iterations gives
        // 500 microseconds.
        const double value = isMemory ? double(memory->second)
                                      : run.real_accumulated_time / double(run.iterations) * 1e6;
        if (run.run_type == Run::RT_Iteration) {
            f.value = value;  // without repetitions, the one run
            f.memory = isMemory;
        } else if (run.aggregate_name == "median") {
            f.value = value;
            f.memory = isMemory;
            for (const auto& [name, counter] : run.counters)
                f.counters[name] = counter.value;
        } else if (run.aggregate_name == "cv") {
            // The coefficient of variation is a plain fraction, so it is not divided by
            // iterations. It describes time, hence zero for a memory figure.
            f.cv = isMemory ? 0 : run.real_accumulated_time;
        }
    }
}

void Reporter::printTable() const
{
    struct Line {
        int order;
        std::string label;
        long size;
        std::string ours, floor, ratio, target, verdict;
    };
    std::vector<Line> lines;
    for (const auto& [key, ours] : figures_) {
        const auto& [function, size] = key;
        // The name is cut down to the key used by Describe: "BM_Find_Ours" becomes "Find". Floor
        // benchmarks get no line of their own and serve only as the other side of a ratio.
        std::string op = function.rfind("BM_", 0) == 0 ? function.substr(3) : function;
        if (endsWith(op, "Floor"))
            continue;
        for (const char* side : {"_Engine", "_Ours"})
            if (endsWith(op, side))
                op.resize(op.size() - std::string(side).size());
        const auto described = rows().find(op);
        Row row;
        if (described != rows().end()) {
            row = described->second;
        } else {
            row.op = row.label = op;
            // Places operations without a description after those with a lower order.
            row.order = 1000;
        }
        // The floor measured beside ours, or the floor's own benchmark.
        Figure floorFigure;
        if (const auto beside = ours.counters.find(row.floorCounter); beside != ours.counters.end()) {
            floorFigure.value = beside->second;
        } else {
            const std::string floorOp = row.floorOp.empty() ? op : row.floorOp;
            // The floor must have been measured at the same size. For "Find", BM_Find_Floor is
            // tried first, then BM_FindFloor.
            auto floor = figures_.find({"BM_" + floorOp + "_Floor", size});
            if (floor == figures_.end())
                floor = figures_.find({"BM_" + floorOp + "Floor", size});
            if (floor != figures_.end())
                floorFigure = floor->second;
        }

        Line line {row.order, row.label, size, withUnit(ours.value, ours.memory), "-", "-", "-", ""};
        if (!ours.memory && ours.cv > 0) {
            char spread[16];
            std::snprintf(spread, sizeof spread, " ±%.0f%%", ours.cv * 100);
            line.ours += spread;
        }
        // Two flags keep "nothing to judge" apart from "met": the verdict stays blank unless some
        // limit was really compared.
        bool met = true;
        bool judged = false;
        // Without a positive floor there is no ratio, and the ratio target is left unjudged.
        if (floorFigure.value > 0) {
            const double ratio = ours.value / floorFigure.value;
            line.floor = withUnit(floorFigure.value, floorFigure.memory);
            char text[16];
            std::snprintf(text, sizeof text, "%.2fx", ratio);
            line.ratio = text;
            if (row.target.maxRatio > 0) {
                judged = true;
                // Compares the unrounded ratio: 1.504 against a limit of 1.5 prints as 1.50x, yet
                // is missed.
                met = ratio <= row.target.maxRatio;
            }
        }
        std::string targetText;
        const auto addText = [&](const std::string& part) {
            targetText += (targetText.empty() ? "" : ", ") + part;
        };
        // The ratio target is shown even when no floor was found to judge it by.
        if (row.target.maxRatio > 0) {
            char text[16];
            std::snprintf(text, sizeof text, "<= %.1fx", row.target.maxRatio);
            addText(text);
        }
        // Applies a limit set for this very size and does nothing otherwise. One missed limit
        // settles the verdict, since met can't turn true again. A limit of the other kind, such as
        // kilobytes against a timed figure, counts as missed.
        const auto limit = [&](const std::map<long, double>& limits, bool memory) {
            const auto at = limits.find(size);
            if (at == limits.end())
                return;
            addText("<= " + withUnit(at->second, memory));
            judged = true;
            met = met && ours.memory == memory && ours.value <= at->second;
        };
        limit(row.target.maxMicros, false);
        limit(row.target.maxKb, true);
        line.target = targetText.empty() ? "-" : targetText;
        line.verdict = judged ? (met ? "met" : "MISSED") : "";
        lines.push_back(line);
    }
    // Sorts by order, then label, then numeric size, so one operation's sizes stand together,
    // ascending.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.order != b.order   ? a.order < b.order
               : a.label != b.label ? a.label < b.label
                                    : a.size < b.size;
    });
    std::printf("\nMedians of %d runs (ours with the spread of the runs):\n", kRepetitions);
    std::printf("%-40s %5s %18s %12s %7s  %-12s %s\n", "operation", "size", "ours", "floor", "ratio",
                "target", "met");
    for (const Line& l : lines)
        std::printf("%-40s %5s %18s %12s %7s  %-12s %s\n", l.label.c_str(), sizeText(l.size).c_str(),
                    l.ours.c_str(), l.floor.c_str(), l.ratio.c_str(), l.target.c_str(), l.verdict.c_str());
    // Pushes the buffered table out now, ahead of later output that bypasses this stream.
    std::fflush(stdout);
}

}  // namespace benchtable
