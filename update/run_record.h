// What a run did, as lines for the user and the log (update/run_log.h): one line per file
// fetched (name, size, from where, how) and one summary line at the end (files checked,
// fetched, bytes, time, result), in the run's language.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

enum class FetchKind { whole, compressed, delta };
enum class RunResult { up_to_date, updated, failed, stopped };

class RunRecord {
public:
    explicit RunRecord(std::chrono::steady_clock::time_point start);

    void Checked() { ++m_checked; }
    // The line for a file fetched; bytes is what went over the wire for it.
    std::string Fetched(std::string_view name, std::int64_t bytes, std::string_view from,
                        FetchKind kind);
    // The summary line of the run, ended at now.
    std::string Summary(RunResult result, std::chrono::steady_clock::time_point now) const;
    // Shows how the run ended where its progress is shown as lines (a terminal), before the
    // summary line: with its bars full when it did all it set out to do.
    static void ShowEnd(RunResult result);

    int FilesFetched() const { return m_fetched; }

private:
    std::chrono::steady_clock::time_point m_start;
    int m_checked = 0;
    int m_fetched = 0;
    std::int64_t m_bytes = 0;
};
