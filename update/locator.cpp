#include "update/locator.h"

#include <cstring>
#include <mutex>

#include "update/locator_client.h"
#include "update/manifest.h"
#include "update/release_keys.h"
#include "update/release_scope.h"
#include "update/stop_token.h"
#include "update/utc_time.h"

#ifndef TLG_VENDOR_WEB_HOST
#error "TLG_VENDOR_WEB_HOST must name the vendor's web host"
#endif

namespace {

constexpr int kLocatorPort = 2000;
constexpr int kLocatorWaitMs = 10000;
constexpr BYTE kRequestCode = 2;
constexpr char kRequestText[] = "KnsbCyq:RgtbAqvbYnyou8456";
// The answer text buffer holds the URL, the two appended characters and a zero.
constexpr std::size_t kAnswerTextCapacity = 1016;

std::mutex settings_mutex;
LocatorSettings settings = DefaultLocatorSettings();

} // namespace

LocatorSettings DefaultLocatorSettings() {
    return {TLG_VENDOR_WEB_HOST, kLocatorPort, kLocatorWaitMs};
}

LocatorSettings GetLocatorSettings() {
    // The copy is made under the lock, so the caller never sees a half-written host string.
    std::lock_guard lock(settings_mutex);
    return settings;
}

void SetLocatorSettings(const LocatorSettings& value) {
    std::lock_guard lock(settings_mutex);
    settings = value;
}

std::string FallbackUpdateUrl() {
    return "http://" + GetLocatorSettings().strHost + "/download/TovoLiteGuard2007/";
}

bool UrlFromLocatorAnswer(const char* answer, std::string& url) {
    // Without a ";" strcspn stops at the zero byte, and the whole answer is taken.
    std::size_t length = std::strcspn(answer, ";");
    // The 3 covers "//" and the zero: 1,013 + 3 just fits, 1,014 is refused and leaves url
    // untouched.
    if (length + 3 > kAnswerTextCapacity) return false;
    url.assign(answer, length);
    url += "//";
    return true;
}

std::string LocateUpdateServer() {
    const LocatorSettings current = GetLocatorSettings();
    LocatorClient client;
    if (!client.SetServer(current.strHost.c_str(), current.iPort)) return FallbackUpdateUrl();
    client.SetRequest(kRequestText);
    if (!client.Query(client.Reply(), LocatorClient::kReplyCapacity, current.iWaitMs, kRequestCode))
        return FallbackUpdateUrl();
    std::string url;
    if (!UrlFromLocatorAnswer(client.Reply(), url)) return FallbackUpdateUrl();
    // An answer that stops the run stops an updater with pinned keys only when it carries the
    // vendor's signed stop for this product; a forged or expired one counts as no answer.
    if (!SplitServerUrl(url) && !GetReleaseKeys().empty() &&
        !AnswerCarriesStop(client.Reply(), ReleaseVerifyingKeys(), ReleaseProduct(),
                           CurrentUtcTime()))
        return FallbackUpdateUrl();
    return url;
}
