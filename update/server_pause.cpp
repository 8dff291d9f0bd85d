#include "update/server_pause.h"

#include <charconv>
#include <string>

#include "settings/install_folder.h"

namespace {

constexpr const char* kPauseValue = "ServerPauseUntil";
constexpr std::chrono::hours kLongestKeptPause{24};

} // namespace

void KeepServerPause(WallClock::time_point now, std::chrono::seconds asked) {
    const auto until = now + std::min<std::chrono::seconds>(asked, kLongestKeptPause);
    // Rounded up: a kept pause never ends before the server's.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(until.time_since_epoch()).count();
    WriteRegistryString(HKEY_CURRENT_USER, kProductKey, kPauseValue,
                        std::to_string(seconds).c_str());
}

std::optional<WallClock::time_point> KeptServerPause(WallClock::time_point now) {
    std::string text;
    if (!ReadRegistryString(HKEY_CURRENT_USER, kProductKey, kPauseValue, text)) return std::nullopt;
    long long seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    const WallClock::time_point until{std::chrono::seconds(seconds)};
    // A pause that reaches further than any server may ask is not one this program kept.
    if (until <= now || until > now + kLongestKeptPause) return std::nullopt;
    return until;
}
