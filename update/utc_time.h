// Points in time as signed release texts write them: seconds since 1970-01-01 00:00:00 UTC,
// spelled "YYYY-MM-DDTHH:MM:SSZ" (always UTC, always 20 characters, years 1970 to 9999), so a
// vendor reads an expiry at a glance and every instant has one spelling.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The instant of a text in the form above; empty for any other text, an impossible date
// (2027-02-30) or time (24:00:00) included.
std::optional<std::int64_t> ReadUtcTime(std::string_view text);

// The text of an instant from 1970 to the end of 9999.
std::string FormatUtcTime(std::int64_t seconds);

// The system clock, as seconds since 1970.
std::int64_t CurrentUtcTime();
