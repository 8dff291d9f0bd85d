// The system's transfer (100-byte reads, the progress text rewritten and the window messages
// drained before each) against libcurl's own easy interface into a memory buffer, both fetching
// the same 30 MB body from nginx on loopback in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <curl/curl.h>
#include <memory>
#include <string>
#include <vector>

#include "target_line.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_addresses.h"
#include "update/progress.h"
#include "update/transfer.h"

namespace {

constexpr int kBodySize = 30 * 1000 * 1000;
constexpr int kBufferCapacity = 30720000;
const char* const kAddress = tlg::test::kBenchTransferAddress;

struct Fixture {
    Fixture() : nginx(kAddress, root.Path()) {
        std::string body(kBodySize, '\0');
        // The largest product, just under 930,000,000, still fits an int; the cast keeps the low
        // byte. The i / 977 term shifts the pattern: byte 977 is (30287 + 1) mod 256 = 80, not 79.
        for (int i = 0; i < kBodySize; ++i)
            body[i] = static_cast<char>(i * 31 + i / 977);
        root.WriteFile("download/big.bin", body);
    }
    // Must stay declared before nginx: members are built in this order, so the folder exists when
    // the server is given its path, and it outlives the server on destruction.
    tlg::test::TempDir root;
    tlg::test::NginxServer nginx;
    std::vector<char> buffer = std::vector<char>(kBufferCapacity);
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

using Clock = std::chrono::steady_clock;

bool FetchWithTransfer(Fixture& f) {
    TransferRequest request;
    request.strServer = f.nginx.HostPort();
    request.strObject = "/download/big.bin";
    request.pProgressText = &g_UpdateProgress.strTransfer;
    int size = 0;
    int result =
        request.Transfer("TovoHTTP 1.0", f.buffer.data(), kBufferCapacity, kBufferCapacity, size);
    // Checks the reported length, not the bytes themselves.
    return result == 1 && size == kBodySize;
}

struct CurlSink {
    char* data;
    std::size_t size;
    std::size_t capacity;
};

// libcurl passes an element size of 1, so length alone is the byte count. Returning less than
// length makes curl_easy_perform fail, so a body that is too large ends the fetch instead of
// overrunning the buffer.
std::size_t CurlWrite(char* data, std::size_t, std::size_t length, void* user) {
    auto* sink = static_cast<CurlSink*>(user);
    if (sink->size + length > sink->capacity) return 0;
    std::memcpy(sink->data + sink->size, data, length);
    sink->size += length;
    return length;
}

bool FetchWithCurl(Fixture& f) {
    const std::string url = "http://" + f.nginx.HostPort() + "/download/big.bin";
    CurlSink sink{f.buffer.data(), 0, f.buffer.size()};
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // An HTTP error page also gives CURLE_OK here; the size comparison is what rejects it.
    bool ok = curl_easy_perform(curl) == CURLE_OK && sink.size == kBodySize;
    curl_easy_cleanup(curl);
    return ok;
}

// Counts the calling thread only, so nginx's work is left out.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Wall-clock and processor milliseconds of one fetch; negative when it failed.
struct Timing {
    double wall;
    double cpu;
};
template <typename Fetch> Timing Time(Fetch fetch, Fixture& f) {
    auto start = Clock::now();
    // The processor clock is read inside the wall-clock interval at both ends.
    double cpu_start = ThreadCpuMs();
    bool ok = fetch(f);
    double cpu = ThreadCpuMs() - cpu_start;
    double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return ok ? Timing{wall, cpu} : Timing{-1.0, -1.0};
}

} // namespace

// The two fetches alternate, so both meet the same load on a shared machine; each side's best
// round is compared.
int main() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Fixture& f = Shared();
    constexpr int kRounds = 10;
    Timing best_transfer{1e9, 1e9}, best_curl{1e9, 1e9};
    for (int round = 0; round < kRounds; ++round) {
        Timing curl = Time(FetchWithCurl, f);
        Timing transfer = Time(FetchWithTransfer, f);
        if (curl.wall < 0 || transfer.wall < 0) {
            PrintTarget("http_transfer_30mb", "failed", "<= 1.5x curl", false);
            return 1;
        }
        std::printf("round %d: curl %.1f ms (cpu %.1f), transfer %.1f ms (cpu %.1f)\n", round + 1,
                    curl.wall, curl.cpu, transfer.wall, transfer.cpu);
        best_curl = {std::min(best_curl.wall, curl.wall), std::min(best_curl.cpu, curl.cpu)};
        best_transfer = {std::min(best_transfer.wall, transfer.wall),
                         std::min(best_transfer.cpu, transfer.cpu)};
    }
    const double ratio = best_transfer.wall / best_curl.wall;
    std::printf("processor time of the fetching thread: transfer %.1f ms, curl %.1f ms (%.2fx)\n",
                best_transfer.cpu, best_curl.cpu, best_transfer.cpu / best_curl.cpu);
    PrintTarget("http_transfer_30mb",
                Formatted("%.2fx curl (%.1f ms vs %.1f ms, best of %d)", ratio, best_transfer.wall,
                          best_curl.wall, kRounds),
                "<= 1.5x curl", ratio <= 1.5);
    curl_global_cleanup();
    return 0;
}
