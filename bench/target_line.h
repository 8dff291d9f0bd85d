// The one form of a benchmark's verdict on a target, which scripts/bench collects:
//   "target NAME: MEASURED (goal GOAL) ok|short"
// MEASURED says what was measured, against what ("1.20x curl (12.0 ms vs 10.0 ms, best of 5)",
// "31.5 MB", "failed"); GOAL what it must be ("<= 1.50x curl").
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// printf into a string.
[[gnu::format(printf, 1, 2)]] inline std::string Formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

inline void PrintTarget(const std::string& name, const std::string& measured,
                        const std::string& goal, bool met) {
    std::printf("target %s: %s (goal %s) %s\n", name.c_str(), measured.c_str(), goal.c_str(),
                met ? "ok" : "short");
}

// A target this run could not measure, and why: it counts as short.
inline void PrintUnmeasured(const std::string& name, const std::string& why) {
    std::printf("target %s: not measured (%s) short\n", name.c_str(), why.c_str());
}
