// tlg-locator: the vendor's UDP locator service. Every request datagram (the byte 2 followed
// by the request text) gets one datagram back holding the configured download URL; any other
// datagram is ignored. Requests are stateless, so one loop serves any number of clients.
//
//   tlg-locator [--listen ADDR:PORT] --url URL
//
// The port defaults to 2000; port 0 takes a free one. Once the socket is bound the service
// prints "listening on ADDR:PORT" on stdout. SIGTERM or SIGINT stop it cleanly.
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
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
constexpr std::size_t kMaxAnswer = 2048;

int usage(const char* message) {
    std::fprintf(stderr, "tlg-locator: %s\nusage: tlg-locator [--listen ADDR:PORT] --url URL\n",
                 message);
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

bool is_request(const char* data, ssize_t length) {
    return length == static_cast<ssize_t>(1 + kRequestText.size()) && data[0] == kRequestCode &&
           std::string_view(data + 1, kRequestText.size()) == kRequestText;
}

} // namespace

int main(int argc, char** argv) {
    std::string listen = "0.0.0.0:2000";
    std::string url;
    bool have_url = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if ((arg == "--listen" || arg == "--url") && i + 1 < argc) {
            (arg == "--listen" ? listen : url) = argv[++i];
            if (arg == "--url") have_url = true;
        } else {
            return usage("unknown or incomplete argument");
        }
    }
    if (!have_url) return usage("--url is required");
    if (url.size() > kMaxAnswer) return usage("the URL is longer than an answer datagram");

    sockaddr_in address;
    if (!parse_listen(listen, address)) return usage("--listen wants IPv4-ADDRESS:PORT");

    // Signals arrive through a descriptor, so the loop below never sleeps through one.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    sigprocmask(SIG_BLOCK, &stop_signals, nullptr);
    int signals = signalfd(-1, &stop_signals, SFD_CLOEXEC);

    int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0 || signals < 0 ||
        bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "tlg-locator: cannot listen on %s: %s\n", listen.c_str(),
                     std::strerror(errno));
        return 1;
    }
    socklen_t bound_length = sizeof address;
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &bound_length);
    char host[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
    std::printf("listening on %s:%u\n", host, ntohs(address.sin_port));
    std::fflush(stdout);

    pollfd watched[2] = {{sock, POLLIN, 0}, {signals, POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched[1].revents) break;
        if (!(watched[0].revents & POLLIN)) continue;

        char request[64];
        sockaddr_in client{};
        socklen_t client_length = sizeof client;
        ssize_t length = recvfrom(sock, request, sizeof request, MSG_DONTWAIT | MSG_TRUNC,
                                  reinterpret_cast<sockaddr*>(&client), &client_length);
        if (length < 0 || !is_request(request, length)) continue;
        sendto(sock, url.data(), url.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&client),
               client_length);
    }
    close(sock);
    close(signals);
    return 0;
}
