// The locator service's throughput: answers per second to the 26-byte request, sent from
// several sockets as fast as the answers come back, with the service held to one core.
// Yardstick, measured in the same run on the same core: a minimal receive-and-answer loop
// (one recvfrom and one sendto per request, no check). Targets:
// - tlg-locator answers at least 0.8 times as many requests per second as that loop;
// - two tlg-locator processes sharing the port (--reuse-port), one per core, answer more than
//   one process alone.
// The servers take the first two cores this program may use; the clients are spread over the
// others, one thread per core, so that they outpace the servers: clients held to fewer cores
// than the servers would measure themselves. The two-process target is judged only with at
// least four cores (two for the servers, two for the clients); with fewer it says so. Servers
// listen on 127.0.0.90, clients send from 127.0.0.91. Each measurement is one second after a
// short warm-up; the best of three rounds counts, rounds alternating between the servers.
#include "target_line.h"
#include "tests/support/locator_service.h"
#include "tests/support/test_addresses.h"

#include <algorithm>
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
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kServerAddress = tlg::test::kBenchLocatorServerAddress;
constexpr const char* kClientAddress = tlg::test::kBenchLocatorClientAddress;
constexpr const char* kUrl = "http://downloads.example.com/TovoLiteGuard2007/";
const std::string kRequest = std::string("\x02KnsbCyq:RgtbAqvbYnyou8456");
// Sockets of all client threads together, at least one per thread.
constexpr int kSockets = 8;
// Requests all sockets together keep on the way, at most kWindow each. Enough to keep the
// server busy, few enough that the server's receive queue never overflows.
constexpr int kWindow = 16;
constexpr int kOnTheWay = kSockets * kWindow;
constexpr int kCoresForTwoProcesses = 4;
constexpr auto kWarmUp = std::chrono::milliseconds(200);
constexpr auto kMeasure = std::chrono::seconds(1);
// A socket that has had no answer for this long lost its requests: it sends a new window.
constexpr auto kLostAfter = std::chrono::milliseconds(20);
constexpr int kRounds = 3;

// The cores this program may run on.
std::vector<int> UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &set)) cores.push_back(core);
    return cores;
}

// Holds the calling thread to cores.
void PinTo(const std::vector<int>& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int core : cores)
        CPU_SET(core, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// Two cores for the servers and the rest for the clients; on a machine of two cores or fewer
// the clients share the last one.
struct CorePlan {
    std::vector<int> servers;
    std::vector<int> clients;

    explicit CorePlan(const std::vector<int>& usable) {
        servers.assign(usable.begin(), usable.begin() + std::min<std::size_t>(2, usable.size()));
        clients.assign(usable.begin() + static_cast<std::ptrdiff_t>(servers.size()), usable.end());
        if (clients.empty()) clients.push_back(usable.back());
    }
};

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

// Starts a server on core: a process takes the cores of the thread that starts it, as with
// taskset, so the server is made while this thread runs there.
template <class Server, class... Arguments>
std::unique_ptr<Server> StartOnCore(int core, const CorePlan& plan, Arguments&&... arguments) {
    PinTo({core});
    auto server = std::make_unique<Server>(std::forward<Arguments>(arguments)...);
    PinTo(plan.clients);
    return server;
}

// Answers one client thread had in the measured second from the server on port: `sockets`
// sockets each keep `window` requests on the way, sending a new one for every answer. The
// threads share `start`, so that they measure the same second.
long long ClientAnswers(int port, int sockets, int window, Clock::time_point start) {
    struct Sender {
        int socket = -1;
        int onTheWay = 0;
        Clock::time_point lastAnswer;
    };
    const sockaddr_in server = Address(kServerAddress, port);
    const sockaddr_in client = Address(kClientAddress, 0);
    const int poller = epoll_create1(0);
    std::vector<Sender> senders(static_cast<std::size_t>(sockets));
    for (int i = 0; i < sockets; ++i) {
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
    const Clock::time_point measureFrom = start + kWarmUp, until = measureFrom + kMeasure;
    bool measuring = false;
    for (Sender& sender : senders)
        sender.lastAnswer = Clock::now();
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
            if (sender.onTheWay < window) {
                const int sent = sendmmsg(sender.socket, requests,
                                          static_cast<unsigned>(window - sender.onTheWay), 0);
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
    return answered - answeredAtStart;
}

// Requests per second answered by the server on port, to one client thread on each client
// core.
double AnswersPerSecond(int port, const CorePlan& plan) {
    const int threads = static_cast<int>(plan.clients.size());
    const int sockets = std::max(1, kSockets / threads);
    const int window = std::clamp(kOnTheWay / (threads * sockets), 1, kWindow);
    std::vector<long long> answered(plan.clients.size());
    std::vector<std::thread> clients;
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < plan.clients.size(); ++i)
        clients.emplace_back([&, i] {
            PinTo({plan.clients[i]});
            answered[i] = ClientAnswers(port, sockets, window, start);
        });
    long long total = 0;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        clients[i].join();
        total += answered[i];
    }
    return static_cast<double>(total) / std::chrono::duration<double>(kMeasure).count();
}

void PrintRateTarget(const char* name, double measured, double yardstick, double goal,
                     const char* yardstickName, bool strictlyMore) {
    const double ratio = yardstick > 0 ? measured / yardstick : 0.0;
    PrintTarget(name,
                Formatted("%.2fx %s (%.0f vs %.0f answers/s, best of %d)", ratio, yardstickName,
                          measured, yardstick, kRounds),
                Formatted("%s %.2fx", strictlyMore ? ">" : ">=", goal),
                strictlyMore ? ratio > goal : ratio >= goal);
}

} // namespace

int main() {
    using tlg::test::LocatorService;
    const std::vector<int> usable = UsableCores();
    const CorePlan plan(usable);
    const bool twoProcesses = static_cast<int>(usable.size()) >= kCoresForTwoProcesses;
    std::printf("servers on cores %d%s, clients on %zu core(s)\n", plan.servers[0],
                twoProcesses ? Formatted(" and %d", plan.servers[1]).c_str() : "",
                plan.clients.size());
    PinTo(plan.clients);
    double loopBest = 0, oneBest = 0, twoBest = 0;
    for (int round = 0; round < kRounds; ++round) {
        {
            auto loop = StartOnCore<MinimalLoop>(plan.servers[0], plan);
            const double rate = AnswersPerSecond(loop->Port(), plan);
            std::printf("round %d: minimal loop        %10.0f answers/s\n", round + 1, rate);
            loopBest = std::max(loopBest, rate);
        }
        {
            auto locator = StartOnCore<LocatorService>(plan.servers[0], plan, kServerAddress, kUrl);
            const double rate = AnswersPerSecond(locator->Port(), plan);
            std::printf("round %d: tlg-locator         %10.0f answers/s\n", round + 1, rate);
            oneBest = std::max(oneBest, rate);
        }
        if (twoProcesses) {
            auto first =
                StartOnCore<LocatorService>(plan.servers[0], plan, kServerAddress, kUrl, 0, true);
            auto second = StartOnCore<LocatorService>(plan.servers[1], plan, kServerAddress, kUrl,
                                                      first->Port(), true);
            const double rate = AnswersPerSecond(first->Port(), plan);
            std::printf("round %d: tlg-locator x 2     %10.0f answers/s\n", round + 1, rate);
            twoBest = std::max(twoBest, rate);
        }
    }
    PrintRateTarget("locator_answers_per_second", oneBest, loopBest, 0.8, "minimal loop", false);
    if (twoProcesses)
        PrintRateTarget("locator_reuse_port_two_processes", twoBest, oneBest, 1.0, "one process",
                        true);
    else
        PrintUnmeasured("locator_reuse_port_two_processes",
                        Formatted("needs %d cores, two for the servers and two for the clients; "
                                  "this machine gives %zu",
                                  kCoresForTwoProcesses, usable.size()));
    return 0;
}
