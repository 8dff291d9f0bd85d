#include "handed_socket.h"

#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The first descriptor a service manager hands over.
constexpr int kFirstHanded = 3;

// The decimal number text spells, or -1 when it is not one (no sign, no blanks, not too long).
long ReadNumber(const char* text) {
    if (text == nullptr || *text == '\0') return -1;
    const std::string_view digits(text);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return -1;
    return std::strtol(text, nullptr, 10);
}

int SocketOption(int fd, int option) {
    int value = -1;
    socklen_t size = sizeof value;
    return getsockopt(fd, SOL_SOCKET, option, &value, &size) == 0 ? value : -1;
}

} // namespace

HandedSocket TakeHandedSocket(int& socket, std::string& why) {
    const long pid = ReadNumber(std::getenv("LISTEN_PID"));
    const char* count_text = std::getenv("LISTEN_FDS");
    const long count = ReadNumber(count_text);
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    // Descriptors meant for another process (a parent that left the variables behind) are
    // not this one's.
    if (count_text == nullptr || pid != getpid()) return HandedSocket::kNone;
    if (count != 1) {
        why =
            "LISTEN_FDS must hand over exactly one socket, not \"" + std::string(count_text) + "\"";
        return HandedSocket::kUnusable;
    }
    const int fd = kFirstHanded;
    if (SocketOption(fd, SO_DOMAIN) != AF_INET || SocketOption(fd, SO_TYPE) != SOCK_DGRAM) {
        why = "the socket handed over is not an IPv4 datagram socket (ListenDatagram= needs an "
              "IPv4 address, such as 0.0.0.0:2000)";
        return HandedSocket::kUnusable;
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    socket = fd;
    return HandedSocket::kHanded;
}
