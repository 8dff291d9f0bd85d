// The update check over an installation of 2,000 files (about 200 MB, in the page cache)
// against cat reading the same files: cat runs as a real process, one exec with every name as
// an argument and its output going to /dev/null. The vendor's tlg-manifest over the same
// folder is held to the same yardstick. A plain read() loop in this process is shown too, for
// reference.
#include "target_reporter.h"

#include "update/checksum.h"
#include "update/entry_check.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 2000;
constexpr int kMeanSize = 100 * 1024;

// A temporary installation: files in ten folders, 50 to 150 KB each, with their entries.
class Installation {
public:
    // The generator has a fixed seed, so every run builds the same sizes and bytes; only the root
    // folder's name differs.
    Installation() {
        char pattern[] = "/tmp/tlg-bench-install-XXXXXX";
        // mkdtemp replaces the six X in place, so the name has to sit in a writable array.
        if (!mkdtemp(pattern)) std::abort();
        m_root = pattern;
        std::mt19937 rng(2000);
        std::vector<char> bytes;
        for (int i = 0; i < kFiles; ++i) {
            const std::string folder = "dir" + std::to_string(i % 10);
            const std::string name = "file" + std::to_string(i) + ".dat";
            fs::create_directories(m_root / folder);
            // 51,200 plus a remainder of 0 to 102,399 gives 51,200 to 153,599 bytes, about 102,400
            // on average.
            bytes.resize(kMeanSize / 2 + rng() % kMeanSize);
            for (char& b : bytes)
                b = static_cast<char>(rng());
            const fs::path path = m_root / folder / name;
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // A short write aborts as well, because the entry below records the full size and
            // checksum and would not match the file.
            if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
                std::abort();
            close(fd);
            // Entries carry a backslash between folder and file, as in dir7\file17.dat for i = 17,
            // while m_paths keeps the real path for cat and the read loop.
            m_entries.push_back({folder + "\\" + name, static_cast<int>(bytes.size()),
                                 ComputeChecksum(bytes.data(), bytes.size())});
            m_paths.push_back(path.string());
            m_bytes += bytes.size();
        }
    }
    ~Installation() { fs::remove_all(m_root); }

    const fs::path& Root() const { return m_root; }
    const std::vector<ManifestEntry>& Entries() const { return m_entries; }
    const std::vector<std::string>& Paths() const { return m_paths; }
    std::size_t Bytes() const { return m_bytes; }

private:
    fs::path m_root;
    std::vector<ManifestEntry> m_entries;
    std::vector<std::string> m_paths;
    std::size_t m_bytes = 0;
};

// Points at main's local object, so it must be set before the benchmarks run and is not deleted
// through this pointer.
Installation* g_installation;

void UpdateCheck(benchmark::State& state) {
    const Installation& inst = *g_installation;
    const fs::path previous = fs::current_path();
    fs::current_path(inst.Root()); // manifest names count from the installation folder
    for (auto _ : state) {
        int current = 0;
        for (const ManifestEntry& entry : inst.Entries())
            current += IsEntryCurrent(entry);
        if (current != kFiles) state.SkipWithError("a file was not current");
    }
    fs::current_path(previous);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * inst.Bytes()));
}

// Runs args[0] (found on PATH) with stdout to /dev/null once per iteration.
void RunProcess(benchmark::State& state, std::vector<std::string> args) {
    // The pointers lead into args, the function's own copy, which must stay unchanged while argv
    // is in use; posix_spawnp needs the closing null.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid;
        int status = 0;
        // The order matters: waitpid runs only once the spawn has set pid. A status other than 0
        // covers a failing exit code as well as death by a signal.
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || status != 0)
            state.SkipWithError((args[0] + " failed").c_str());
    }
    posix_spawn_file_actions_destroy(&actions);
    // The process is credited with the installation's size, so the rate holds only for a command
    // that reads every file once.
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * g_installation->Bytes()));
}

void Cat(benchmark::State& state) {
    std::vector<std::string> args = {"cat"};
    // 2,000 paths of at most 47 characters plus a zero byte stay below 96,000 bytes, little enough
    // for one exec on Linux.
    args.insert(args.end(), g_installation->Paths().begin(), g_installation->Paths().end());
    RunProcess(state, args);
}

void ManifestTool(benchmark::State& state) {
    RunProcess(state, {TLG_MANIFEST_TOOL, g_installation->Root().string()});
}

void PlainRead(benchmark::State& state) {
    const Installation& inst = *g_installation;
    // One buffer serves all files. At 131,072 bytes it can take the largest possible file,
    // 153,599, in two reads, with a third returning 0 to end the loop.
    std::vector<char> buffer(128 * 1024);
    for (auto _ : state) {
        for (const std::string& path : inst.Paths()) {
            const int fd = open(path.c_str(), O_RDONLY);
            while (read(fd, buffer.data(), buffer.size()) > 0) {
            }
            close(fd);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * inst.Bytes()));
}

} // namespace

int main(int argc, char** argv) {
    Installation installation;
    g_installation = &installation;
    // Wall-clock time is used because cat and the tool work in child processes, whose processor
    // time is not this process's own.
    benchmark::RegisterBenchmark("update_check/2000_files", UpdateCheck)->UseRealTime();
    benchmark::RegisterBenchmark("cat/2000_files", Cat)->UseRealTime();
    benchmark::RegisterBenchmark("tlg-manifest/2000_files", ManifestTool)->UseRealTime();
    benchmark::RegisterBenchmark("read/2000_files", PlainRead)->UseRealTime();

    TargetReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    // The second and third names must match those registered above.
    reporter.PrintSpeedup("update_check_2000_files_vs_cat", "update_check/2000_files",
                          "cat/2000_files", 1.0);
    reporter.PrintSpeedup("tlg_manifest_2000_files_vs_cat", "tlg-manifest/2000_files",
                          "cat/2000_files", 1.0);
    return 0;
}
