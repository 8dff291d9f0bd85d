// The record of the runs, kept for the user: updater.log in the user's state folder
// ($XDG_STATE_HOME/tovoliteguard, default ~/.local/state/tovoliteguard). Each line is
// appended whole with the time (UTC) in front. When the log has grown past kRunLogLimit bytes
// it becomes updater.log.1 (replacing the one before) and a new log starts, so that the
// record stays small however long the program runs.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

constexpr long kRunLogLimit = 256 * 1024;

// The log's path; empty when the user has no state folder.
std::string RunLogPath();

// Appends "YYYY-MM-DDTHH:MM:SSZ text" and a line feed; false when the log cannot be written
// (the run goes on: the record is not what the run is for).
bool AppendRunLog(std::chrono::system_clock::time_point when, std::string_view text);
