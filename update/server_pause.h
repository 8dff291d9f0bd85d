// A pause a server asked for (Retry-After) that was longer than a run may wait. It is kept in
// the user's registry (the value "ServerPauseUntil" beside the updater's other values, in
// seconds since 1970), so that unattended runs started before it is over end at once without a
// request; a run someone started asks anyway. A pause is kept for a day at most, whatever the
// server asked.
#pragma once

#include <chrono>
#include <optional>

using WallClock = std::chrono::system_clock;

void KeepServerPause(WallClock::time_point now, std::chrono::seconds asked);

// Until when the kept pause lasts; empty when there is none or it is over at now.
std::optional<WallClock::time_point> KeptServerPause(WallClock::time_point now);
