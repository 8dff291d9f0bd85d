// The Winsock surface: counted start-up, Winsock's fd_set and select, datagram limits.
#include "win32/winsock.h"

#include <gtest/gtest.h>
#include <string>

#include "tests/support/test_addresses.h"
#include "tests/support/udp_responder.h"

namespace {

const char* const kAddress = tlg::test::kWinsockTestAddress;

// The port comes in host order and htons turns it round, while inet_addr already returns network
// order, so the address must not be swapped again. The empty braces zero the padding bytes.
sockaddr_in Endpoint(const char* address, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(port));
    a.sin_addr.s_addr = inet_addr(address);
    return a;
}

// Traces the count through 1, 2, 1 and 0: two start-ups, then two clean-ups that succeed, then a
// third that fails because nothing is left to release. Each successful WSAStartup needs a
// WSACleanup of its own.
TEST(Winsock, StartUpsAreCounted) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 0));
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(WSACleanup(), 0);

    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0); // one start-up is still in force
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(closesocket(s), 0);
    EXPECT_EQ(WSACleanup(), 0);

    EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

TEST(Winsock, InetAddrTakesDottedAddressesOnly) {
    ULONG address = inet_addr("127.0.0.2");
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&address); // network order
    EXPECT_EQ(bytes[0], 127);
    EXPECT_EQ(bytes[3], 2);
    EXPECT_EQ(inet_addr("host.example"), INADDR_NONE);
    EXPECT_EQ(inet_addr(""), INADDR_NONE);
    EXPECT_EQ(inet_addr("255.255.255.255"), INADDR_NONE);
}

TEST(Winsock, GethostbynameGivesIpv4Addresses) {
    hostent* entry = gethostbyname("localhost");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->h_addrtype, AF_INET);
    EXPECT_EQ(entry->h_length, 4);
    ASSERT_NE(entry->h_addr_list[0], nullptr);
    // The .invalid top-level domain is reserved, so this name should never resolve.
    EXPECT_EQ(gethostbyname("no-such-host.invalid"), nullptr);
}

// Gives each test one start-up and one IPv4 datagram socket. The socket is never bound by hand:
// the first sendto gives it a local port, and the answers come back to that port.
class WinsockExchange : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0);
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_NE(m_socket, INVALID_SOCKET);
    }
    // The socket is closed while the start-up still counts. GoogleTest calls this even when an
    // ASSERT in SetUp failed, and m_socket is then still INVALID_SOCKET.
    void TearDown() override {
        closesocket(m_socket);
        WSACleanup();
    }
    void Send(int port, const std::string& bytes) {
        sockaddr_in to = Endpoint(kAddress, port);
        ASSERT_EQ(sendto(m_socket, bytes.data(), static_cast<int>(bytes.size()), 0,
                         reinterpret_cast<const sockaddr*>(&to), sizeof to),
                  static_cast<int>(bytes.size()));
    }
    // Waits up to usec microseconds for a datagram and returns what select returned: 1 when one is
    // waiting, 0 on a timeout, negative on an error. The set is built afresh on each call because
    // select overwrites it.
    int WaitReadable(LONG usec) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_socket, &readable);
        FD_SET(m_socket, &readable); // a second FD_SET of the same socket adds nothing
        EXPECT_EQ(readable.fd_count, 1u);
        timeval wait{0, usec};
        // Winsock ignores the first argument, so 0 does here where other systems want the highest
        // descriptor plus one.
        int ready = select(0, &readable, nullptr, nullptr, &wait);
        // After select the set holds only the ready sockets, so its count equals the result, 0 or
        // 1. On an error the set is expected to keep the one socket put in.
        EXPECT_EQ(static_cast<int>(readable.fd_count), ready < 0 ? 1 : ready);
        return ready;
    }
    SOCKET m_socket = INVALID_SOCKET;
};

TEST_F(WinsockExchange, SelectTimesOutWithAnEmptySetThenSeesTheAnswer) {
    tlg::test::UdpResponder silent(kAddress, "");
    Send(silent.Port(), "x");
    EXPECT_EQ(WaitReadable(50000), 0);

    tlg::test::UdpResponder echo(kAddress, "answer");
    Send(echo.Port(), "x");
    // The time is an upper limit: select returns as soon as the answer arrives.
    ASSERT_EQ(WaitReadable(2000000), 1);
    char buffer[16];
    sockaddr_in from{};
    int from_length = sizeof from;
    ASSERT_EQ(recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                       &from_length),
              6);
    // recvfrom adds no terminating zero, so the string is built from the received length of 6.
    EXPECT_EQ(std::string(buffer, 6), "answer");
    EXPECT_EQ(from.sin_addr.s_addr, inet_addr(kAddress));
    EXPECT_EQ(ntohs(from.sin_port), echo.Port());
}

TEST_F(WinsockExchange, DatagramLargerThanTheBufferFailsWithMessageSize) {
    tlg::test::UdpResponder big(kAddress, std::string(100, 'b'));
    Send(big.Port(), "x");
    ASSERT_EQ(WaitReadable(2000000), 1);
    char buffer[64];
    sockaddr_in from{};
    int from_length = sizeof from;
    EXPECT_EQ(recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                       &from_length),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    // Of the 100 bytes sent, the first 64 still fill the buffer, so its last byte is a 'b'
    // although the call failed.
    EXPECT_EQ(buffer[63], 'b');
    // The sender is known all the same, so a caller can tell whose datagram it was.
    EXPECT_EQ(from.sin_addr.s_addr, inet_addr(kAddress));
    EXPECT_EQ(ntohs(from.sin_port), big.Port());
}

} // namespace
