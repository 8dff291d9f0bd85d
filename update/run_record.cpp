#include "update/run_record.h"

#include <cstdio>

#include "catalog/message_catalog.h"
#include "catalog/text_inserts.h"
#include "win32/user.h"

namespace {

int TextOfKind(FetchKind kind) {
    switch (kind) {
    case FetchKind::compressed:
        return kTextFetchedCompressed;
    case FetchKind::delta:
        return kTextFetchedDelta;
    case FetchKind::whole:
        break;
    }
    return kTextFetchedWhole;
}

int TextOfResult(RunResult result) {
    switch (result) {
    case RunResult::up_to_date:
        return kTextResultUpToDate;
    case RunResult::updated:
        return kTextResultUpdated;
    case RunResult::stopped:
        return kTextResultStopped;
    case RunResult::failed:
        break;
    }
    return kTextResultFailed;
}

} // namespace

RunRecord::RunRecord(std::chrono::steady_clock::time_point start) : m_start(start) {}

std::string RunRecord::Fetched(std::string_view name, std::int64_t bytes, std::string_view from,
                               FetchKind kind) {
    ++m_fetched;
    m_bytes += bytes;
    return GetTextWith(kTextFetchedLine,
                       {name, std::to_string(bytes), from, GetText(TextOfKind(kind))});
}

std::string RunRecord::Summary(RunResult result, std::chrono::steady_clock::time_point now) const {
    const auto tenths =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - m_start).count() / 100;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%lld.%lld", static_cast<long long>(tenths / 10),
                  static_cast<long long>(tenths % 10));
    return GetTextWith(kTextRunSummary,
                       {std::to_string(m_checked), std::to_string(m_fetched),
                        std::to_string(m_bytes), seconds, GetText(TextOfResult(result))});
}

void RunRecord::ShowEnd(RunResult result) {
    // A run that went through the whole manifest (all current, or all fetched and switched in)
    // did all of it; one that failed or was stopped ends where it was.
    const bool complete = result == RunResult::up_to_date || result == RunResult::updated;
    ShowRunEnd(GetTextWith(kTextRunEnded, {GetText(TextOfResult(result))}).c_str(),
               complete ? TRUE : FALSE);
}
