// tlg-vendor-side: runs a command in a private network where the updater's built-in vendor
// names lead to a vendor side on this machine (tests/support/vendor_side.h), so the shipped
// updater can be tried unchanged against a release folder of one's own. The servers are
// stopped when the command ends.
//
//   tlg-vendor-side [--path URL_PATH] [--rate BYTES_PER_S] [--runtime-installer FILE]
//                   [--no-locator] RELEASE_DIR [COMMAND [ARG...]]
//
// RELEASE_DIR gets its tlgrep.ini from tlg-manifest. COMMAND (default: $SHELL) runs as an
// ordinary user would run it; its exit status is the tool's.
#include "tests/support/private_network.h"
#include "tests/support/vendor_side.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: tlg-vendor-side [--path URL_PATH] [--rate BYTES_PER_S] [--runtime-installer FILE]\n"
    "                       [--no-locator] RELEASE_DIR [COMMAND [ARG...]]\n"
    "Runs COMMAND (default: $SHELL) in a private network where the updater's vendor names\n"
    "resolve to loopback: tlg-locator answers on port 2000 of the web host, nginx serves\n"
    "RELEASE_DIR (with a fresh tlgrep.ini from tlg-manifest) at URL_PATH (default\n"
    "/download/TovoLiteGuard2007/), paced to BYTES_PER_S when given, and the run-time host\n"
    "serves FILE as its installer.\n";

pid_t g_command = -1;

void ForwardSignal(int signal) {
    if (g_command > 0) kill(g_command, signal);
}

int Usage(const char* problem) {
    std::fprintf(stderr, "tlg-vendor-side: %s\n%s", problem, kUsage);
    return 2;
}

int RunCommand(std::vector<std::string> command) {
    if (command.empty()) {
        const char* shell = std::getenv("SHELL");
        command.push_back(shell && *shell ? shell : "/bin/sh");
    }
    std::vector<char*> argv;
    for (std::string& a : command)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Ctrl-C belongs to the command; the tool stays to stop the servers afterwards.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    g_command = fork();
    if (g_command == 0) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGQUIT, SIG_DFL);
        if (!tlg::test::DropRootPowersOnExec()) _exit(126);
        execvp(argv[0], argv.data());
        std::perror(argv[0]);
        _exit(127);
    }
    if (g_command < 0) return 126;
    std::signal(SIGTERM, ForwardSignal);
    std::signal(SIGHUP, ForwardSignal);
    int status = 0;
    while (waitpid(g_command, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char** argv) {
    tlg::test::VendorSideSettings settings;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string_view option = argv[i];
        if (option == "-h" || option == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option == "--no-locator") {
            settings.locator = false;
            continue;
        }
        if (i + 1 >= argc) return Usage("an option lacks its value");
        if (option == "--path")
            settings.downloadPath = argv[++i];
        else if (option == "--rate")
            settings.limitRate = std::atol(argv[++i]);
        else if (option == "--runtime-installer")
            settings.runtimeInstaller = argv[++i];
        else
            return Usage("unknown option");
    }
    if (i >= argc) return Usage("no release folder given");
    if (settings.downloadPath.empty() || settings.downloadPath.front() != '/' ||
        settings.downloadPath.back() != '/')
        return Usage("URL_PATH must begin and end with \"/\"");
    settings.release = argv[i++];

    const std::string refusal = tlg::test::EnterVendorNetwork();
    if (!refusal.empty()) {
        std::fprintf(stderr, "tlg-vendor-side: no private network: %s\n", refusal.c_str());
        return 1;
    }
    try {
        tlg::test::VendorSide vendor(settings);
        std::fprintf(stderr,
                     "tlg-vendor-side: %s is %s (locator on port 2000 %s, downloads at %s), "
                     "%s is %s\n",
                     tlg::test::kVendorWebHost, tlg::test::kVendorWebAddress,
                     settings.locator ? "answering" : "silent", vendor.DownloadUrl().c_str(),
                     tlg::test::kRuntimeHost, tlg::test::kRuntimeHostAddress);
        return RunCommand(std::vector<std::string>(argv + i, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tlg-vendor-side: %s\n", e.what());
        return 1;
    }
}
