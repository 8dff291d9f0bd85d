// tlg-locator: the vendor's UDP locator service. Every request datagram (the byte 2 followed
// by the request text) gets one datagram back holding the configured download URL; any other
// datagram is ignored. Requests are stateless, so one loop serves any number of clients, and
// with --reuse-port any number of processes share the port.
//
// The command line is described in the manual page tlg-locator(8), which is also the source
// of the --help text.
#include "help_text.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr char kRequestCode = 2;
constexpr std::string_view kRequestText = "KnsbCyq:RgtbAqvbYnyou8456";
// Updaters read an answer of up to 2,048 bytes and take the URL before its first ";" only when
// it has at most 1,013 bytes; a longer one sends every updater to its built-in URL.
constexpr std::size_t kMaxAnswer = 2048;
constexpr std::size_t kMaxUrl = 1013;
// Datagrams taken and answered per pair of system calls. Under load the receive queue holds
// many requests; taking them in batches is what keeps the service ahead of a plain
// receive-and-answer loop, which pays two calls for every request.
constexpr unsigned kBatch = 64;
// Room for a request and then some: a longer datagram arrives cut and is told by MSG_TRUNC.
constexpr std::size_t kRequestRoom = 64;

struct Options {
    std::string listen = "0.0.0.0:2000";
    std::string url;
    bool have_url = false;
    bool reuse_port = false;
    std::string stop_token_file;
};

// The stop token of a file as tlg-manifest --stop-token writes it: one line. Added to the
// answer after a ";", where updaters with pinned keys look for it and older ones never read.
bool append_stop_token(const std::string& path, std::string& answer) {
    std::ifstream in(path, std::ios::binary);
    std::string token;
    if (!std::getline(in, token) || token.empty() ||
        token.find_first_of(std::string_view(";\r\0", 3)) != std::string::npos)
        return false;
    answer += ";" + token;
    return true;
}

int usage(const char* message) {
    std::fprintf(stderr, "tlg-locator: %s\n%s", message, kUsageText);
    return 2;
}

bool parse_listen(const std::string& text, sockaddr_in& address) {
    std::size_t colon = text.rfind(':');
    std::string host = colon == std::string::npos ? text : text.substr(0, colon);
    std::string port = colon == std::string::npos ? "2000" : text.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned long number = std::stoul(port);
    if (number > 65535) return false;
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(number));
    return inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1;
}

bool is_request(const char* data, std::size_t length, int flags) {
    return !(flags & MSG_TRUNC) && length == 1 + kRequestText.size() && data[0] == kRequestCode &&
           std::string_view(data + 1, kRequestText.size()) == kRequestText;
}

// The socket, bound; -1 with errno set when that fails.
int open_socket(const sockaddr_in& address, bool reuse_port) {
    int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0) return -1;
    const int on = 1;
    if ((reuse_port && setsockopt(sock, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) ||
        bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(sock);
        errno = error;
        return -1;
    }
    return sock;
}

// Answers requests in batches: one call takes up to kBatch datagrams that have arrived, one
// call sends the answers to the requests among them. An answer the kernel cannot take at once
// is dropped, as UDP may drop it anyway: the updater then falls back to its built-in URL.
class BatchAnswerer {
public:
    explicit BatchAnswerer(const std::string& url)
        : m_answer{const_cast<char*>(url.data()), url.size()} {
        for (unsigned i = 0; i < kBatch; ++i) {
            m_requestParts[i] = {m_requests[i], kRequestRoom};
            m_incoming[i].msg_hdr.msg_iov = &m_requestParts[i];
            m_incoming[i].msg_hdr.msg_iovlen = 1;
            m_incoming[i].msg_hdr.msg_name = &m_clients[i];
        }
    }

    void AnswerWaiting(int sock) {
        for (mmsghdr& message : m_incoming)
            message.msg_hdr.msg_namelen = sizeof(sockaddr_in);
        const int received = recvmmsg(sock, m_incoming, kBatch, MSG_DONTWAIT, nullptr);
        unsigned count = 0;
        for (int i = 0; i < received; ++i) {
            const msghdr& request = m_incoming[i].msg_hdr;
            if (!is_request(m_requests[i], m_incoming[i].msg_len, request.msg_flags)) continue;
            msghdr& answer = m_answers[count++].msg_hdr;
            answer.msg_name = request.msg_name;
            answer.msg_namelen = request.msg_namelen;
            answer.msg_iov = &m_answer;
            answer.msg_iovlen = 1;
        }
        // sendmmsg stops at the first datagram it cannot send; the ones after it still go.
        for (unsigned sent = 0; sent < count;) {
            const int n = sendmmsg(sock, m_answers + sent, count - sent, MSG_DONTWAIT);
            sent += n > 0 ? static_cast<unsigned>(n) : 1;
        }
    }

private:
    char m_requests[kBatch][kRequestRoom];
    iovec m_requestParts[kBatch];
    sockaddr_in m_clients[kBatch];
    mmsghdr m_incoming[kBatch] = {};
    mmsghdr m_answers[kBatch] = {};
    iovec m_answer;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help") {
            std::fputs(kHelpText, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("tlg-locator %s\n", TLG_VERSION);
            return 0;
        }
        if (arg == "--reuse-port") {
            options.reuse_port = true;
        } else if (arg == "--stop-token" && i + 1 < argc) {
            options.stop_token_file = argv[++i];
        } else if ((arg == "--listen" || arg == "--url") && i + 1 < argc) {
            (arg == "--listen" ? options.listen : options.url) = argv[++i];
            if (arg == "--url") options.have_url = true;
        } else {
            return usage("unknown or incomplete argument");
        }
    }
    if (!options.have_url) return usage("--url is required");
    if (!options.stop_token_file.empty() &&
        !append_stop_token(options.stop_token_file, options.url))
        return usage("--stop-token wants a file holding one stop token");
    if (options.url.size() > kMaxAnswer) return usage("the URL is longer than an answer datagram");
    if (std::string_view(options.url).substr(0, options.url.find(';')).size() > kMaxUrl)
        return usage("updaters take no URL longer than 1,013 bytes");

    sockaddr_in address;
    if (!parse_listen(options.listen, address)) return usage("--listen wants IPv4-ADDRESS:PORT");

    // Signals arrive through a descriptor, so the loop below never sleeps through one.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    sigprocmask(SIG_BLOCK, &stop_signals, nullptr);
    int signals = signalfd(-1, &stop_signals, SFD_CLOEXEC);

    int sock = signals < 0 ? -1 : open_socket(address, options.reuse_port);
    if (sock < 0) {
        std::fprintf(stderr, "tlg-locator: cannot listen on %s: %s\n", options.listen.c_str(),
                     std::strerror(errno));
        return 1;
    }
    socklen_t bound_length = sizeof address;
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &bound_length);
    char host[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
    std::printf("listening on %s:%u\n", host, ntohs(address.sin_port));
    std::fflush(stdout);

    // One batch per wake-up: a stop signal is seen after at most one batch, however busy.
    BatchAnswerer answerer(options.url);
    pollfd watched[2] = {{sock, POLLIN, 0}, {signals, POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched[1].revents) break;
        if (watched[0].revents & POLLIN) answerer.AnswerWaiting(sock);
    }
    close(sock);
    close(signals);
    return 0;
}
