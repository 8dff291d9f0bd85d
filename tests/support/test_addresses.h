#pragma once

// The loopback addresses test servers listen on, one per user, grouped by the ranges of
// docs/tests.md so that test programs running in parallel never meet on an address.
// "127.0.0.1" is not here: in a download URL it means "no update".
namespace tlg::test {

// Network tests: 127.0.0.2 - 127.0.0.39.
inline constexpr const char* kLocatorTestAddress = "127.0.0.2";
inline constexpr const char* kWinsockTestAddress = "127.0.0.3";
inline constexpr const char* kLocatorToolTestAddress = "127.0.0.4";
inline constexpr const char* kWininetTestAddress = "127.0.0.5";
inline constexpr const char* kTransferScriptedAddress = "127.0.0.6";
inline constexpr const char* kTransferNginxAddress = "127.0.0.7";
inline constexpr const char* kTransferProxyAddress = "127.0.0.8";
inline constexpr const char* kWininetLimitsAddress = "127.0.0.20";

// Update run tests: 127.0.0.40 - 127.0.0.79 (.80 - .81 borrowed from the benchmark range);
// the tries made ahead: 127.0.0.30 - 127.0.0.34; the signature file beside the manifest:
// 127.0.0.35 - 127.0.0.39.
inline constexpr const char* kRunOverlapWebAddress = "127.0.0.30";
inline constexpr const char* kRunOverlapLocatorAddress = "127.0.0.31";
inline constexpr const char* kRunOneConnectionWebAddress = "127.0.0.32";
inline constexpr const char* kRunOneConnectionProxyAddress = "127.0.0.33";
inline constexpr const char* kRunOneConnectionLocatorAddress = "127.0.0.34";
inline constexpr const char* kSignedTogetherWebAddress = "127.0.0.35";
inline constexpr const char* kSignedTogetherLocatorAddress = "127.0.0.36";
inline constexpr const char* kSignedOneConnectionWebAddress = "127.0.0.37";
inline constexpr const char* kSignedOneConnectionProxyAddress = "127.0.0.38";
inline constexpr const char* kSignedOneConnectionLocatorAddress = "127.0.0.39";
inline constexpr const char* kRunStepsWebAddress = "127.0.0.40";
inline constexpr const char* kRunStepsLocatorAddress = "127.0.0.41";
inline constexpr const char* kRunRetriesWebAddress = "127.0.0.42";
inline constexpr const char* kRunRetriesLocatorAddress = "127.0.0.43";
inline constexpr const char* kRunShortBodyWebAddress = "127.0.0.44";
inline constexpr const char* kRunShortBodyLocatorAddress = "127.0.0.45";
inline constexpr const char* kRunNoManifestWebAddress = "127.0.0.46";
inline constexpr const char* kRunNoManifestRuntimeAddress = "127.0.0.47";
inline constexpr const char* kRunNoManifestDeadAddress = "127.0.0.48";
inline constexpr const char* kRunNoManifestLocatorAddress = "127.0.0.49";
inline constexpr const char* kRuntimeInstallerWebAddress = "127.0.0.50";
inline constexpr const char* kKillWebAddress = "127.0.0.51";
inline constexpr const char* kKillLocatorAddress = "127.0.0.52";
inline constexpr const char* kProxyRunWebAddress = "127.0.0.53";
inline constexpr const char* kProxyRunProxyAddress = "127.0.0.54";
inline constexpr const char* kProxyRunLocatorAddress = "127.0.0.55";
inline constexpr const char* kKillIdleAddress = "127.0.0.56";
inline constexpr const char* kRuntimeStartWebAddress = "127.0.0.56";
inline constexpr const char* kRunSilentKeptWebAddress = "127.0.0.57";
inline constexpr const char* kRunSilentKeptLocatorAddress = "127.0.0.58";
inline constexpr const char* kRunUnwritableWebAddress = "127.0.0.59";
inline constexpr const char* kRunUnwritableLocatorAddress = "127.0.0.60";
inline constexpr const char* kKillSlowWebAddress = "127.0.0.61";
inline constexpr const char* kKillFastWebAddress = "127.0.0.62";
inline constexpr const char* kKillSlowLocatorAddress = "127.0.0.63";
inline constexpr const char* kKillFastLocatorAddress = "127.0.0.64";
inline constexpr const char* kPacingAddress = "127.0.0.65";
inline constexpr const char* kSignedRunWebAddress = "127.0.0.66";
inline constexpr const char* kSignedRunLocatorAddress = "127.0.0.67";
inline constexpr const char* kSignedSameChecksumWebAddress = "127.0.0.68";
inline constexpr const char* kSignedSameChecksumLocatorAddress = "127.0.0.69";
inline constexpr const char* kSignedNotLatestWebAddress = "127.0.0.70";
inline constexpr const char* kSignedNotLatestLocatorAddress = "127.0.0.71";
inline constexpr const char* kSignedReSignedWebAddress = "127.0.0.72";
inline constexpr const char* kSignedReSignedLocatorAddress = "127.0.0.73";
inline constexpr const char* kRunErrorAnswersWebAddress = "127.0.0.72";
inline constexpr const char* kRunErrorAnswersLocatorAddress = "127.0.0.73";
inline constexpr const char* kSignedKeyRotationWebAddress = "127.0.0.74";
inline constexpr const char* kSignedKeyRotationLocatorAddress = "127.0.0.75";
inline constexpr const char* kRunLongBodyWebAddress = "127.0.0.74";
inline constexpr const char* kRunLongBodyLocatorAddress = "127.0.0.75";
inline constexpr const char* kSignedForgedFileWebAddress = "127.0.0.76";
inline constexpr const char* kSignedForgedFileLocatorAddress = "127.0.0.77";
inline constexpr const char* kRunLargeFileWebAddress = "127.0.0.76";
inline constexpr const char* kRunLargeFileLocatorAddress = "127.0.0.77";
inline constexpr const char* kRunResumeWebAddress = "127.0.0.78";
inline constexpr const char* kRunResumeLocatorAddress = "127.0.0.79";
inline constexpr const char* kRunStopWebAddress = "127.0.0.80";
inline constexpr const char* kRunStopLocatorAddress = "127.0.0.81";
inline constexpr const char* kDeltaRunWebAddress = "127.0.0.80";
inline constexpr const char* kDeltaRunLocatorAddress = "127.0.0.81";

// Benchmarks: 127.0.0.80 - 127.0.0.99.
inline constexpr const char* kBenchTransferAddress = "127.0.0.80";
inline constexpr const char* kBenchRunWebAddress = "127.0.0.85";
inline constexpr const char* kBenchRunLocatorAddress = "127.0.0.86";
inline constexpr const char* kBenchStormWebAddress = "127.0.0.87";
inline constexpr const char* kBenchStormLocatorAddress = "127.0.0.88";
inline constexpr const char* kBenchLocatorServerAddress = "127.0.0.90";
inline constexpr const char* kBenchLocatorClientAddress = "127.0.0.91";
inline constexpr const char* kBenchDeltaWebAddress = "127.0.0.92";
inline constexpr const char* kBenchDeltaLocatorAddress = "127.0.0.93";

// End-to-end tests, inside each test program's private network: 127.0.0.100 - 127.0.0.149.
inline constexpr const char* kVendorWebAddress = "127.0.0.100";
inline constexpr const char* kRuntimeHostAddress = "127.0.0.101";
// Free for a test's own servers (a proxy, a second vendor), in the same private network.
inline constexpr const char* kSpareAddress = "127.0.0.102";
// The forger's web server, named by the host kForgerHost (vendor_side.h): in a download URL
// this address itself would read as "no update".
inline constexpr const char* kForgerAddress = "127.0.0.103";

// Application tests: 127.0.0.150 - 127.0.0.169.
inline constexpr const char* kWindowLocatorAddress = "127.0.0.150";
inline constexpr const char* kProgramLocatorAddress = "127.0.0.151";
inline constexpr const char* kRuntimeUnpinnedWebAddress = "127.0.0.158";
// The program tests' download server that never answers (from the update run range).
inline constexpr const char* kProgramDeadServerAddress = "127.0.0.61";

// The two users' runs of the application tests, past the ranges above.
inline constexpr const char* kOtherUserSilentAddress = "127.0.0.203";
inline constexpr const char* kOtherUserLocatorAddress = "127.0.0.207";
inline constexpr const char* kMyLocatorAddress = "127.0.0.211";

} // namespace tlg::test
