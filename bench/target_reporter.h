// Shows every benchmark on the console as usual and keeps each one's seconds per iteration (of
// a benchmark that repeats, its fastest repetition), so a benchmark program can compare its
// subject with the yardstick measured in the same run and print one
// "target NAME: MEASURED (goal GOAL) ok|short" line per target.
#pragma once

#include <benchmark/benchmark.h>

#include "target_line.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class TargetReporter : public benchmark::ConsoleReporter {
public:
    // No colours: their escape codes would start the target lines and hide them from
    // scripts/bench, which looks for lines that begin with "target".
    TargetReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            const auto [it, first] = m_seconds.emplace(run.run_name.function_name, seconds);
            if (!first) it->second = std::min(it->second, seconds);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of the benchmark registered under name; 0 when it did not run.
    double Seconds(const std::string& name) const {
        const auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0 : it->second;
    }

    // Prints the target line for "subject is at least goal times as fast as yardstick".
    void PrintSpeedup(const char* target, const std::string& subject, const std::string& yardstick,
                      double goal) const {
        const double s = Seconds(subject), y = Seconds(yardstick);
        const double ratio = s > 0 ? y / s : 0.0;
        PrintTarget(target, Formatted("%.2fx", ratio), Formatted(">= %.2fx", goal), ratio >= goal);
    }

private:
    std::map<std::string, double> m_seconds;
};

// Runs the registered benchmarks through a TargetReporter and returns it for the targets.
inline void RunBenchmarks(int argc, char** argv, TargetReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
