// Asks the vendor's locator service where the current download location is.
#pragma once

#include <string>

// Where the locator is asked and how long its answer is awaited. The defaults are the
// vendor's web host (a build setting), UDP port 2000 and 10 seconds; tests point the
// locator at their own service and shorten the wait before a run.
struct LocatorSettings {
    std::string strHost;
    int iPort;
    int iWaitMs;
};
LocatorSettings DefaultLocatorSettings();
LocatorSettings GetLocatorSettings();
void SetLocatorSettings(const LocatorSettings& settings);

// The download URL used when the locator gives no usable answer.
std::string FallbackUpdateUrl();

// The URL of a locator answer (zero-terminated): the text before its first ";" with "//"
// appended. False when that text is longer than 1,013 characters, which counts as no answer.
bool UrlFromLocatorAnswer(const char* answer, std::string& url);

// The URL for the update run; the fallback URL whenever the locator gives no usable answer.
// Never empty. With release keys pinned, an answer whose URL stops the run is usable only
// with a signed stop token after its ";" (update/stop_token.h).
std::string LocateUpdateServer();
