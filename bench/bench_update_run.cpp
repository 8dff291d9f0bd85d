// The whole update run, measured against yardsticks in the same run:
// - a full update of 500 files (about 50 MB) from nginx on loopback, against the curl tool
//   fetching the same 500 URLs into files in one process. Every download try of the run ends
//   with a pause of 1 ms, which curl does not make; the tries run ahead of the run, together,
//   so their pauses run beside the transfers and the target compares the whole run;
// - the run over an up-to-date installation of 2,000 files, against cat reading the same files;
// - the same full update of a signed release with the vendor's key pinned (the signature file
//   fetched and checked, a SHA-256 digest over every download), against the run without a key
//   pinned, alternating the two in each round;
// - the peak memory of the first two runs, against 40 MB plus twice the largest file;
// - the peak memory of a run that fetches one file of 120 MB, against 64 MB (and, to show that
//   it does not grow with the file, the same run fetching 1 MB);
// - a transfer of 100 MB cut at 90 %: what the next try asks for beyond the missing 10 %,
//   against 1 MiB.
// Every run is a process of its own (this program started with --run), so its time includes
// the start and its peak memory is the kernel's count for that process alone.
#include "catalog/message_catalog.h"
#include "settings/install_folder.h"
#include "tools/manifest/release_manifest.h"
#include "tools/manifest/release_signer.h"
#include "tools/manifest/signing_key.h"
#include "update/checksum.h"
#include "update/hex_text.h"
#include "update/locator.h"
#include "update/release_keys.h"
#include "update/release_scope.h"
#include "update/update_run.h"
#include "update/utc_time.h"

#include "target_line.h"
#include "tests/support/locator_service.h"
#include "tests/support/nginx_server.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_addresses.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr const char* kWebAddress = tlg::test::kBenchRunWebAddress;
constexpr const char* kLocatorAddress = tlg::test::kBenchRunLocatorAddress;
constexpr int kFullFiles = 500;
constexpr std::size_t kFullFileSize = 100 * 1000;
constexpr int kCheckFiles = 2000;
constexpr std::size_t kCheckFileSize = 25 * 1000;
// Each side's best of five rounds: curl's time alone varies by half on a busy machine.
constexpr int kRounds = 5;
// The signed and the unsigned run differ by a few per cent: more rounds, so that the best of
// each is not one lucky run.
constexpr int kSignedRounds = 8;

std::string Content(int file, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + file * 7 + i / 4093) & 0xFF);
    return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct ProcessRun {
    double ms = -1;
    double cpuMs = 0; // user and system time
    long peakKb = 0;
};

// Runs argv in folder, stdout to /dev/null; the wall time and the peak resident memory.
ProcessRun RunProcess(const std::vector<std::string>& args, const fs::path& folder) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    ProcessRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            run.ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            run.peakKb = usage.ru_maxrss;
            run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The release on the web server and the manifest for it; the installation folder empty.
struct Release {
    Release(const fs::path& root, const std::string& folder, int files, std::size_t size) {
        for (int file = 0; file < files; ++file) {
            std::string name = "f";
            name.append(std::to_string(file)).append(".dat");
            const std::string bytes = Content(file, size);
            WriteFile(root / folder / name, bytes);
            manifest += name + ";" + std::to_string(size) + ";" +
                        std::to_string(ComputeChecksum(bytes.data(), bytes.size())) + "\r\n";
            names.push_back(name);
        }
        WriteFile(root / folder / "tlgrep.ini", manifest);
    }
    std::string manifest;
    std::vector<std::string> names;
};

void PrintRatioTarget(const char* name, double subject, double yardstick, double goal,
                      const char* what, int rounds = kRounds) {
    const double ratio = yardstick > 0 && subject > 0 ? subject / yardstick : 0;
    PrintTarget(name,
                Formatted("%.2fx %s (%.1f ms vs %.1f ms, best of %d)", ratio, what, subject,
                          yardstick, rounds),
                Formatted("<= %.2fx", goal), subject > 0 && ratio <= goal);
}

// One update run in this process; with a release key, only a release signed with it is taken.
int RunOneUpdate(const char* host, const char* port, const char* releaseKey) {
    SetLocatorSettings({host, std::atoi(port), 5000});
    SetReleaseKeys(releaseKey ? std::vector<std::string>{releaseKey} : std::vector<std::string>{});
    RunUpdate(nullptr);
    return 0;
}

// Signs the release in folder, whose manifest text is manifest, as the vendor does; the public
// key, or "" when it cannot be signed.
std::string SignReleaseFolder(const fs::path& folder, const std::string& manifest) {
    std::string error, signature;
    const std::optional<SigningKey> key = SigningKey::Generate(error);
    const ReleaseManifest listed = ListRelease(folder.string(), true);
    if (!key || !listed.Ok() ||
        !SignRelease(listed.files, manifest,
                     {std::string(ReleaseProduct()), std::string(ReleaseChannel()),
                      CurrentUtcTime() + 86400, 1, std::nullopt},
                     *key, signature, error))
        return "";
    std::ofstream(folder / "tlgrep.sig", std::ios::binary) << signature;
    return HexText(key->PublicKey());
}

// The full update of a signed release with its key pinned, against the same update with no key
// pinned, the two alternating which goes first. The processor time of both is shown too: the
// signature's own work (the signature file, a digest per download) is the difference.
bool CompareSignedUpdate(const fs::path& base, const Release& full,
                         const tlg::test::NginxServer& nginx, const std::string& self) {
    const std::string releaseKey = SignReleaseFolder(base / "www" / "full", full.manifest);
    tlg::test::LocatorService locator(kLocatorAddress, "http://" + nginx.HostPort() + "/full;");
    const std::string port = std::to_string(locator.Port());
    const auto runFull = [&](bool withKey) {
        fs::remove_all(base / "install");
        fs::create_directories(base / "install");
        std::vector<std::string> args{self, "--run", kLocatorAddress, port};
        if (withKey) args.push_back(releaseKey);
        ProcessRun run = RunProcess(args, base / "install");
        if (!fs::exists(base / "install" / full.names.back())) run.ms = -1;
        return run;
    };
    ProcessRun bestSigned{1e12, 1e12}, bestUnsigned{1e12, 1e12};
    for (int round = 0; round < kSignedRounds && !releaseKey.empty(); ++round) {
        const bool signedFirst = round % 2 == 1;
        const ProcessRun first = runFull(signedFirst);
        const ProcessRun second = runFull(!signedFirst);
        const ProcessRun& withKey = signedFirst ? first : second;
        const ProcessRun& withoutKey = signedFirst ? second : first;
        if (withKey.ms < 0 || withoutKey.ms < 0) {
            PrintTarget("update_run_signed_500", "failed", "<= 1.05x unsigned", false);
            return false;
        }
        std::printf("signed round %d: signed release %.1f ms (processor %.1f ms), unsigned %.1f ms "
                    "(processor %.1f ms)\n",
                    round + 1, withKey.ms, withKey.cpuMs, withoutKey.ms, withoutKey.cpuMs);
        bestSigned = {std::min(bestSigned.ms, withKey.ms),
                      std::min(bestSigned.cpuMs, withKey.cpuMs)};
        bestUnsigned = {std::min(bestUnsigned.ms, withoutKey.ms),
                        std::min(bestUnsigned.cpuMs, withoutKey.cpuMs)};
    }
    if (releaseKey.empty()) {
        PrintTarget("update_run_signed_500", "cannot sign", "<= 1.05x unsigned", false);
        return false;
    }
    std::printf(
        "processor time of the full update: signed %.1f ms, unsigned %.1f ms (best of %d)\n",
        bestSigned.cpuMs, bestUnsigned.cpuMs, kSignedRounds);
    PrintRatioTarget("update_run_signed_500", bestSigned.ms, bestUnsigned.ms, 1.05,
                     "the unsigned run", kSignedRounds);
    return true;
}

// Serves a file of size bytes (a hole but for a few lines, quick to make) as the only entry of
// a release in folder.
void WriteLargeRelease(const fs::path& folder, std::uintmax_t size) {
    fs::create_directories(folder);
    const fs::path file = folder / "signatures.db";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "a signature database\n";
    fs::resize_file(file, size);
    {
        std::fstream patch(file, std::ios::binary | std::ios::in | std::ios::out);
        patch.seekp(static_cast<std::streamoff>(size / 2));
        patch << "a line in the middle\n";
    }
    ChecksumBuilder checksum;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> piece(1 << 20);
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount())
        checksum.Add(piece.data(), static_cast<std::size_t>(in.gcount()));
    std::ofstream(folder / "tlgrep.ini", std::ios::binary | std::ios::trunc)
        << "signatures.db;" << size << ";" << checksum.Result() << "\r\n";
}

// The peak memory of a run that fetches one large file, and of one that fetches a small one.
bool MeasureLargeDownload(const fs::path& base, const tlg::test::NginxServer& nginx,
                          const std::string& self) {
    constexpr std::uintmax_t kLarge = 120u * 1000 * 1000;
    constexpr std::uintmax_t kSmall = 1000 * 1000;
    WriteLargeRelease(base / "www" / "large", kLarge);
    WriteLargeRelease(base / "www" / "small", kSmall);
    const auto peakOf = [&](const char* folder, std::uintmax_t size) {
        tlg::test::LocatorService locator(kLocatorAddress,
                                          "http://" + nginx.HostPort() + "/" + folder + ";");
        fs::remove_all(base / "install");
        fs::create_directories(base / "install");
        const ProcessRun run = RunProcess(
            {self, "--run", kLocatorAddress, std::to_string(locator.Port())}, base / "install");
        const bool whole = fs::exists(base / "install" / "signatures.db") &&
                           fs::file_size(base / "install" / "signatures.db") == size;
        return run.ms >= 0 && whole ? run.peakKb / 1024.0 : -1.0;
    };
    const double largeMb = peakOf("large", kLarge), smallMb = peakOf("small", kSmall);
    fs::remove_all(base / "install");
    std::printf("target update_run_peak_memory_120mb: %.1f MB (a 1 MB file: %.1f MB) (goal <= "
                "64.0 MB) %s\n",
                largeMb, smallMb, largeMb > 0 && largeMb <= 64.0 ? "ok" : "short");
    return largeMb > 0;
}

// A transfer of 100 MB that the server cuts at 90 %: the bytes the next try asks for beyond
// the 10 % that are missing. The release has no delta index (its request answered 404).
bool MeasureResume(const fs::path& base, const std::string& self) {
    constexpr std::size_t kSize = 100u * 1000 * 1000;
    constexpr std::size_t kCut = kSize / 10 * 9;
    std::string body(kSize, '\0');
    for (std::size_t i = 0; i < kSize; i += 4096)
        body[i] = static_cast<char>(i / 4096);
    const std::string manifest = "signatures.db;" + std::to_string(kSize) + ";" +
                                 std::to_string(ComputeChecksum(body.data(), body.size())) + "\r\n";
    const std::string etag = "ETag: \"r1\"\r\n";
    const std::string whole = tlg::test::HttpResponse(200, "OK", body, etag);
    const std::string rest = tlg::test::HttpResponse(
        206, "Partial Content", body.substr(kCut),
        etag + "Content-Range: bytes " + std::to_string(kCut) + "-" + std::to_string(kSize - 1) +
            "/" + std::to_string(kSize) + "\r\n");
    using tlg::test::ScriptStep;
    tlg::test::ScriptedHttpServer server(
        kWebAddress, std::vector<tlg::test::Script>{
                         {ScriptStep::Send(tlg::test::HttpResponse(200, "OK", manifest))},
                         {ScriptStep::Send(tlg::test::HttpResponse(404, "Not Found", ""))},
                         {ScriptStep::Send(whole.substr(0, whole.size() - body.size() + kCut)),
                          ScriptStep::Pause(20), ScriptStep::Reset()},
                         {ScriptStep::Send(rest)}});
    tlg::test::LocatorService locator(kLocatorAddress, "http://" + server.HostPort() + "/r;");
    fs::remove_all(base / "install");
    fs::create_directories(base / "install");
    const ProcessRun run = RunProcess(
        {self, "--run", kLocatorAddress, std::to_string(locator.Port())}, base / "install");
    const bool whole_file = fs::exists(base / "install" / "signatures.db") &&
                            fs::file_size(base / "install" / "signatures.db") == kSize;
    fs::remove_all(base / "install");
    // What the try after the cut asked for: the rest from its Range, else the whole file.
    const std::vector<std::string> requests = server.Requests();
    long long asked = -1;
    if (requests.size() == 4) {
        const std::size_t range = requests[3].find("\r\nRange: bytes=");
        asked = range == std::string::npos
                    ? static_cast<long long>(kSize)
                    : static_cast<long long>(kSize) - std::atoll(requests[3].c_str() + range +
                                                                 std::strlen("\r\nRange: bytes="));
    }
    const long long missing = static_cast<long long>(kSize - kCut);
    const long long extra = asked - missing;
    const bool ok = run.ms >= 0 && whole_file && asked >= 0 && extra <= 1024 * 1024;
    std::printf("target update_run_resume_cut_90: %lld bytes asked for beyond the missing %lld "
                "(goal <= 1048576) %s\n",
                asked < 0 ? -1 : extra, missing, ok ? "ok" : "short");
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--run")
        return RunOneUpdate(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);

    tlg::test::TempDir root;
    const fs::path base(root.Path());
    // The runs' registry says the run-time libraries are installed.
    ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
    WriteRegistryString(HKEY_CURRENT_USER, "Software\\TovoNet\\TovoLiteGuard", "VCREDIST", "si");

    const Release full(base / "www", "full", kFullFiles, kFullFileSize);
    const Release check(base / "www", "check", kCheckFiles, kCheckFileSize);
    tlg::test::NginxServer nginx(kWebAddress, (base / "www").string());
    const std::string self = fs::canonical("/proc/self/exe").string();

    // A full update: every round starts from an empty installation folder.
    double bestRun = 1e12, bestCurl = 1e12;
    long peakFullKb = 0;
    {
        tlg::test::LocatorService locator(kLocatorAddress, "http://" + nginx.HostPort() + "/full;");
        const std::string port = std::to_string(locator.Port());
        std::ofstream list(base / "curl.cfg");
        for (const std::string& name : full.names)
            list << "url = \"http://" << nginx.HostPort() << "/full/" << name << "\"\noutput = \""
                 << name << "\"\n";
        list.close();
        for (int round = 0; round < kRounds; ++round) {
            fs::remove_all(base / "curl");
            fs::create_directories(base / "curl");
            const ProcessRun curl = RunProcess(
                {"/usr/bin/curl", "-s", "--noproxy", "*", "-K", (base / "curl.cfg").string()},
                base / "curl");
            fs::remove_all(base / "install");
            fs::create_directories(base / "install");
            const ProcessRun run =
                RunProcess({self, "--run", kLocatorAddress, port}, base / "install");
            if (run.ms < 0 || curl.ms < 0 || !fs::exists(base / "install" / full.names.back())) {
                PrintTarget("update_run_full_500", "failed", "<= 1.50x curl", false);
                return 1;
            }
            std::printf("full round %d: update run %.1f ms, curl %.1f ms\n", round + 1, run.ms,
                        curl.ms);
            bestRun = std::min(bestRun, run.ms);
            bestCurl = std::min(bestCurl, curl.ms);
            peakFullKb = std::max(peakFullKb, run.peakKb);
        }
    }
    PrintRatioTarget("update_run_full_500", bestRun, bestCurl, 1.5, "curl, its pauses included");

    // An up-to-date installation: the run reads and checks every file and fetches none.
    double bestCheck = 1e12, bestCat = 1e12;
    long peakCheckKb = 0;
    {
        fs::remove_all(base / "install");
        for (int file = 0; file < kCheckFiles; ++file)
            WriteFile(base / "install" / check.names[file], Content(file, kCheckFileSize));
        tlg::test::LocatorService locator(kLocatorAddress,
                                          "http://" + nginx.HostPort() + "/check;");
        const std::string port = std::to_string(locator.Port());
        std::vector<std::string> cat{"/bin/cat"};
        cat.insert(cat.end(), check.names.begin(), check.names.end());
        for (int round = 0; round < kRounds; ++round) {
            const ProcessRun catRun = RunProcess(cat, base / "install");
            const ProcessRun run =
                RunProcess({self, "--run", kLocatorAddress, port}, base / "install");
            if (run.ms < 0 || catRun.ms < 0) {
                PrintTarget("update_run_check_2000", "failed", "<= 1.00x cat", false);
                return 1;
            }
            std::printf("check round %d: update run %.1f ms, cat %.1f ms\n", round + 1, run.ms,
                        catRun.ms);
            bestCheck = std::min(bestCheck, run.ms);
            bestCat = std::min(bestCat, catRun.ms);
            peakCheckKb = std::max(peakCheckKb, run.peakKb);
        }
    }
    PrintRatioTarget("update_run_check_2000", bestCheck, bestCat, 1.0, "cat");

    const double largestMb = std::max(kFullFileSize, kCheckFileSize) / 1e6;
    const double goalMb = 40 + 2 * largestMb;
    const double peakMb = std::max(peakFullKb, peakCheckKb) / 1024.0;
    PrintTarget("update_run_peak_memory",
                Formatted("%.1f MB (full %.1f MB, check %.1f MB)", peakMb, peakFullKb / 1024.0,
                          peakCheckKb / 1024.0),
                Formatted("< %.1f MB", goalMb), peakMb < goalMb);

    const bool large = MeasureLargeDownload(base, nginx, self);
    const bool resumed = MeasureResume(base, self);
    return CompareSignedUpdate(base, full, nginx, self) && large && resumed ? 0 : 1;
}
