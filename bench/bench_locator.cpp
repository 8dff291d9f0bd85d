// The locator service's throughput: answers per second to the 26-byte request, sent from
// several sockets as fast as the answers come back, with the service held to one core.
// Yardstick, measured in the same run on the same core: a minimal receive-and-answer loop
// (one recvfrom and one sendto per request, no check). Targets:
// - tlg-locator answers at least 0.8 times as many requests per second as that loop;
// - two tlg-locator processes sharing the port (--reuse-port), one per core, answer more than
//   one process alone.
// The clients run on the other core. Servers listen on 127.0.0.90, clients send from
// 127.0.0.91. Each measurement is one second after a short warm-up; the best of three rounds
// counts, rounds alternating between the servers.
#include "tests/support/locator_service.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kServerAddress = "127.0.0.90";
constexpr const char* kClientAddress = "127.0.0.91";
constexpr const char* kUrl = "http://downloads.example.com/TovoLiteGuard2007/";
const std::string kRequest = std::string("\x02KnsbCyq:RgtbAqvbYnyou8456");
constexpr int kServerCore = 0;
constexpr int kClientCore = 1;
constexpr int kSockets = 8;
// Requests each socket keeps on the way. Enough to keep the server busy, few enough that the
// server's receive queue never overflows.
constexpr int kWindow = 16;
constexpr auto kWarmUp = std::chrono::milliseconds(200);
constexpr auto kMeasure = std::chrono::seconds(1);
// A socket that has had no answer for this long lost its requests: it sends a new window.
constexpr auto kLostAfter = std::chrono::milliseconds(20);
constexpr int kRounds = 3;

void PinTo(int core) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    sched_setaffinity(0, sizeof set, &set);
}

sockaddr_in Address(const char* host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host, &address.sin_addr);
    return address;
}

// The yardstick: a process that answers every datagram with the URL, one call for each.
class MinimalLoop {
public:
    MinimalLoop() {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address = Address(kServerAddress, 0);
        socklen_t length = sizeof address;
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_pid = fork();
        if (m_pid == 0) {
            const std::string answer = kUrl;
            char request[64];
            for (;;) {
                sockaddr_in client{};
                socklen_t client_length = sizeof client;
                if (recvfrom(m_socket, request, sizeof request, 0,
                             reinterpret_cast<sockaddr*>(&client), &client_length) < 0)
                    continue;
                sendto(m_socket, answer.data(), answer.size(), 0,
                       reinterpret_cast<sockaddr*>(&client), client_length);
            }
        }
    }
    ~MinimalLoop() {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        close(m_socket);
    }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
    pid_t m_pid = -1;
};

// Starts a server on core: a process takes the cores of the process that starts it, as with
// taskset, so the server is made while this process runs there.
template <class Server, class... Arguments>
std::unique_ptr<Server> StartOnCore(int core, Arguments&&... arguments) {
    PinTo(core);
    auto server = std::make_unique<Server>(std::forward<Arguments>(arguments)...);
    PinTo(kClientCore);
    return server;
}

// Requests per second answered by the server on port: kSockets sockets each keep kWindow
// requests on the way, sending a new one for every answer.
double AnswersPerSecond(int port) {
    struct Sender {
        int socket = -1;
        int onTheWay = 0;
        Clock::time_point lastAnswer;
    };
    const sockaddr_in server = Address(kServerAddress, port);
    const sockaddr_in client = Address(kClientAddress, 0);
    const int poller = epoll_create1(0);
    std::vector<Sender> senders(kSockets);
    for (int i = 0; i < kSockets; ++i) {
        Sender& sender = senders[i];
        sender.socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        bind(sender.socket, reinterpret_cast<const sockaddr*>(&client), sizeof client);
        connect(sender.socket, reinterpret_cast<const sockaddr*>(&server), sizeof server);
        epoll_event event{EPOLLIN, {.u32 = static_cast<uint32_t>(i)}};
        epoll_ctl(poller, EPOLL_CTL_ADD, sender.socket, &event);
    }

    iovec requestPart{const_cast<char*>(kRequest.data()), kRequest.size()};
    mmsghdr requests[kWindow] = {};
    for (mmsghdr& request : requests) {
        request.msg_hdr.msg_iov = &requestPart;
        request.msg_hdr.msg_iovlen = 1;
    }
    char answerBytes[kWindow][128];
    iovec answerParts[kWindow];
    mmsghdr answers[kWindow] = {};
    for (int i = 0; i < kWindow; ++i) {
        answerParts[i] = {answerBytes[i], sizeof answerBytes[i]};
        answers[i].msg_hdr.msg_iov = &answerParts[i];
        answers[i].msg_hdr.msg_iovlen = 1;
    }

    long long answered = 0, answeredAtStart = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point measureFrom = start + kWarmUp, until = measureFrom + kMeasure;
    bool measuring = false;
    for (Sender& sender : senders)
        sender.lastAnswer = start;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (!measuring && now >= measureFrom) {
            measuring = true;
            answeredAtStart = answered;
        }
        if (now >= until) break;
        for (Sender& sender : senders) {
            if (now - sender.lastAnswer > kLostAfter) {
                sender.onTheWay = 0;
                sender.lastAnswer = now;
            }
            if (sender.onTheWay < kWindow) {
                const int sent = sendmmsg(sender.socket, requests, kWindow - sender.onTheWay, 0);
                if (sent > 0) sender.onTheWay += sent;
            }
        }
        epoll_event ready[kSockets];
        const int count = epoll_wait(poller, ready, kSockets, 5);
        for (int i = 0; i < count; ++i) {
            Sender& sender = senders[ready[i].data.u32];
            const int got = recvmmsg(sender.socket, answers, kWindow, MSG_DONTWAIT, nullptr);
            if (got <= 0) continue;
            answered += got;
            sender.onTheWay = sender.onTheWay > got ? sender.onTheWay - got : 0;
            sender.lastAnswer = now;
        }
    }
    for (Sender& sender : senders)
        close(sender.socket);
    close(poller);
    return static_cast<double>(answered - answeredAtStart) /
           std::chrono::duration<double>(kMeasure).count();
}

void PrintTarget(const char* name, double measured, double yardstick, double goal,
                 const char* yardstickName, bool strictlyMore) {
    const double ratio = yardstick > 0 ? measured / yardstick : 0.0;
    const bool ok = strictlyMore ? ratio > goal : ratio >= goal;
    std::printf("target %s: %.2fx %s (%.0f vs %.0f answers/s, best of %d) (goal %s %.2fx) %s\n",
                name, ratio, yardstickName, measured, yardstick, kRounds,
                strictlyMore ? ">" : ">=", goal, ok ? "ok" : "short");
}

} // namespace

int main() {
    using tlg::test::LocatorService;
    PinTo(kClientCore);
    double loopBest = 0, oneBest = 0, twoBest = 0;
    for (int round = 0; round < kRounds; ++round) {
        {
            auto loop = StartOnCore<MinimalLoop>(kServerCore);
            const double rate = AnswersPerSecond(loop->Port());
            std::printf("round %d: minimal loop        %10.0f answers/s\n", round + 1, rate);
            loopBest = std::max(loopBest, rate);
        }
        {
            auto locator = StartOnCore<LocatorService>(kServerCore, kServerAddress, kUrl);
            const double rate = AnswersPerSecond(locator->Port());
            std::printf("round %d: tlg-locator         %10.0f answers/s\n", round + 1, rate);
            oneBest = std::max(oneBest, rate);
        }
        {
            auto first = StartOnCore<LocatorService>(kServerCore, kServerAddress, kUrl, 0, true);
            auto second =
                StartOnCore<LocatorService>(kClientCore, kServerAddress, kUrl, first->Port(), true);
            const double rate = AnswersPerSecond(first->Port());
            std::printf("round %d: tlg-locator x 2     %10.0f answers/s\n", round + 1, rate);
            twoBest = std::max(twoBest, rate);
        }
    }
    PrintTarget("locator_answers_per_second", oneBest, loopBest, 0.8, "minimal loop", false);
    PrintTarget("locator_reuse_port_two_processes", twoBest, oneBest, 1.0, "one process", true);
    return 0;
}
