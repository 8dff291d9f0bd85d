// An off-path attacker of the locator exchange: it never sees the updater's request, and sends
// a forged answer to every ephemeral port of the updater's address with the locator's address
// and port as the source, sweep after sweep, until it is stopped. It prints "spraying" once its
// socket is open.
//
//   e2e_answer_sprayer LOCATOR_ADDRESS:PORT CLIENT_ADDRESS ANSWER
//
// The datagrams are built whole (IPv4 and UDP headers) on a raw socket, which needs
// CAP_NET_RAW: the test's private network gives it. Ports are those of
// /proc/sys/net/ipv4/ip_local_port_range, from which the kernel picks the updater's.
#include <arpa/inet.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sys/prctl.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool ReadAddress(const std::string& text, in_addr& address) {
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool ReadPortRange(int& first, int& last) {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    return static_cast<bool>(range >> first >> last) && 0 < first && first <= last && last <= 65535;
}

// One datagram from source to destination:port holding answer; the kernel fills in the IPv4
// checksum, and a UDP checksum of 0 means none.
std::vector<unsigned char> Datagram(in_addr source, int sourcePort, in_addr destination,
                                    const std::string& answer) {
    std::vector<unsigned char> bytes(sizeof(iphdr) + sizeof(udphdr) + answer.size());
    iphdr ip{};
    ip.version = 4;
    ip.ihl = sizeof(iphdr) / 4;
    ip.tot_len = htons(static_cast<std::uint16_t>(bytes.size()));
    ip.ttl = 64;
    ip.protocol = IPPROTO_UDP;
    ip.saddr = source.s_addr;
    ip.daddr = destination.s_addr;
    udphdr udp{};
    udp.source = htons(static_cast<std::uint16_t>(sourcePort));
    udp.len = htons(static_cast<std::uint16_t>(sizeof(udphdr) + answer.size()));
    std::memcpy(bytes.data(), &ip, sizeof ip);
    std::memcpy(bytes.data() + sizeof ip, &udp, sizeof udp);
    std::memcpy(bytes.data() + sizeof ip + sizeof udp, answer.data(), answer.size());
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    // Started by a test: it ends with the test, whatever way the test ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 4) {
        std::fprintf(stderr, "usage: e2e_answer_sprayer LOCATOR_ADDRESS:PORT CLIENT_ADDRESS "
                             "ANSWER\n");
        return 2;
    }
    const std::string locator = argv[1];
    const std::size_t colon = locator.rfind(':');
    in_addr source{}, client{};
    if (colon == std::string::npos || !ReadAddress(locator.substr(0, colon), source) ||
        !ReadAddress(argv[2], client)) {
        std::fprintf(stderr, "e2e_answer_sprayer: an address is not IPv4\n");
        return 2;
    }
    const int sourcePort = std::stoi(locator.substr(colon + 1));
    int first = 0, last = 0;
    if (!ReadPortRange(first, last)) {
        std::fprintf(stderr, "e2e_answer_sprayer: no ephemeral port range\n");
        return 1;
    }
    const int sock = socket(AF_INET, SOCK_RAW, IPPROTO_RAW);
    if (sock < 0) {
        std::perror("e2e_answer_sprayer: raw socket");
        return 1;
    }
    std::vector<unsigned char> datagram = Datagram(source, sourcePort, client, argv[3]);
    auto* udp = reinterpret_cast<udphdr*>(datagram.data() + sizeof(iphdr));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = client;
    std::printf("spraying\n");
    std::fflush(stdout);
    for (;;) {
        for (int port = first; port <= last; ++port) {
            udp->dest = htons(static_cast<std::uint16_t>(port));
            // A datagram the kernel refuses (a full queue) is one forged answer less; the
            // next sweep sends it again.
            sendto(sock, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to),
                   sizeof to);
        }
    }
}
