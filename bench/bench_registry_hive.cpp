// The registry's hive parser on a hive near the store's size limit (16 MB: 40,000 keys of
// five values each) against reading the same file into memory. A reader parses the hive at every
// query, so the parse must stay within five times the read.
#include "target_reporter.h"

#include "registry/hive.h"
#include "registry/hive_fields.h"

#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kKeys = 40000;
constexpr int kValuesPerKey = 5;
constexpr std::size_t kLargestHive = 16 * 1024 * 1024;

// Keys and values of the kinds programs store: paths of keys, names in one word, paths with
// blanks and numbers as data (a REG_DWORD's four bytes are escaped, as every control byte is).
std::string LargeHiveText() {
    std::string text = "tlg-registry 1\n";
    for (int k = 0; k < kKeys; ++k) {
        text += '[';
        plat::registry::append_escaped(text, "Software\\Vendor" + std::to_string(k % 97) +
                                                 "\\Product\\Component" + std::to_string(k));
        text += "]\n";
        for (int v = 0; v < kValuesPerKey; ++v) {
            text += v == 0 ? "4 Count " : "1 Setting" + std::to_string(v) + ' ';
            if (v == 0) {
                const std::uint32_t count = static_cast<std::uint32_t>(k);
                plat::registry::append_escaped(
                    text, std::string_view(reinterpret_cast<const char*>(&count), sizeof count));
            } else {
                plat::registry::append_escaped(text, "C:\\Program Files\\Vendor\\Component" +
                                                         std::to_string(k) + "\\" +
                                                         std::string(6 + v * 10, 'x') + ".dll");
            }
            text += '\n';
        }
    }
    if (text.size() > kLargestHive) std::abort();
    return text;
}

class HiveFile {
public:
    explicit HiveFile(const std::string& text) {
        char pattern[] = "/tmp/tlg-bench-hive-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size())) std::abort();
        ::close(fd);
        m_path = pattern;
    }
    ~HiveFile() { ::unlink(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

const std::string* g_text;
const HiveFile* g_file;

// The whole file into memory, the way the hive store reads it: open, size, read.
void ReadFile(benchmark::State& state) {
    for (auto _ : state) {
        const int fd = ::open(g_file->Path().c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        ::fstat(fd, &info);
        std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        if (done != g_text->size()) state.SkipWithError("short read");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_text->size()));
}

// The hive store hands the bytes it read over to the parser: each round parses a fresh copy,
// made outside the timing.
void ParseHive(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = *g_text;
        state.ResumeTiming();
        const auto hive = plat::registry::parse_hive(std::move(text));
        if (!hive || hive->keys().size() != kKeys) state.SkipWithError("not parsed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_text->size()));
}

} // namespace

int main(int argc, char** argv) {
    // Both sides on warm memory: glibc hands the top of its heap back to the kernel when it
    // frees a large block, and whether that happens between rounds depends on the order of
    // the blocks, not on the work; the pages then fault in again, and on this virtual machine
    // a fault costs more than parsing the page.
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
    const std::string text = LargeHiveText();
    const HiveFile file(text);
    g_text = &text;
    g_file = &file;
    std::printf("hive: %zu bytes, %d keys, %d values\n", text.size(), kKeys, kKeys * kValuesPerKey);
    // Each side's fastest of five: on a busy machine a single run says more about the others.
    benchmark::RegisterBenchmark("read/16MB_hive", ReadFile)->UseRealTime()->Repetitions(5);
    benchmark::RegisterBenchmark("parse_hive/16MB_hive", ParseHive)->UseRealTime()->Repetitions(5);

    TargetReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    // At least a fifth of the read's speed: within five times its time.
    reporter.PrintSpeedup("parse_hive_16MB_vs_read", "parse_hive/16MB_hive", "read/16MB_hive", 0.2);
    return 0;
}
