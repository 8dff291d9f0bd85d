// The system's transfer (100-byte reads, the progress text rewritten and the window messages
// drained before each) against libcurl's own easy interface into a memory buffer, both fetching
// the same 30 MB body from nginx on loopback in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"
#include "update/progress.h"
#include "update/transfer.h"

namespace {

constexpr int kBodySize = 30 * 1000 * 1000;
constexpr int kBufferCapacity = 30720000;
const char* const kAddress = "127.0.0.80";

struct Fixture {
    Fixture() : nginx(kAddress, root.Path()) {
        std::string body(kBodySize, '\0');
        for (int i = 0; i < kBodySize; ++i)
            body[i] = static_cast<char>(i * 31 + i / 977);
        root.WriteFile("download/big.bin", body);
    }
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
    return result == 1 && size == kBodySize;
}

struct CurlSink {
    char* data;
    std::size_t size;
    std::size_t capacity;
};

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
    bool ok = curl_easy_perform(curl) == CURLE_OK && sink.size == kBodySize;
    curl_easy_cleanup(curl);
    return ok;
}

// Milliseconds of one fetch, or a negative value when it failed.
template <typename Fetch> double TimeMs(Fetch fetch, Fixture& f) {
    auto start = Clock::now();
    bool ok = fetch(f);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return ok ? ms : -1.0;
}

} // namespace

// The two fetches alternate, so both meet the same load on a shared machine; each side's best
// round is compared.
int main() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Fixture& f = Shared();
    constexpr int kRounds = 10;
    double best_transfer = 1e9, best_curl = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        double curl = TimeMs(FetchWithCurl, f);
        double transfer = TimeMs(FetchWithTransfer, f);
        if (curl < 0 || transfer < 0) {
            std::printf("target http_transfer_30mb: failed (goal <= 1.5x curl) short\n");
            return 1;
        }
        std::printf("round %d: curl %.1f ms, transfer %.1f ms\n", round + 1, curl, transfer);
        best_curl = std::min(best_curl, curl);
        best_transfer = std::min(best_transfer, transfer);
    }
    const double ratio = best_transfer / best_curl;
    std::printf("target http_transfer_30mb: %.2fx curl (%.1f ms vs %.1f ms, best of %d) "
                "(goal <= 1.5x curl) %s\n",
                ratio, best_transfer, best_curl, kRounds, ratio <= 1.5 ? "ok" : "short");
    curl_global_cleanup();
    return 0;
}
