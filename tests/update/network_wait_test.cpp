// The wait for the network at the system's start-up, each case in a network namespace of its
// own (the test runs as root), where interfaces and routes come and go as on a laptop whose
// Wi-Fi comes up after the login.
#include "update/network_wait.h"
#include "win32/wininet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tlg::test {
namespace {

// Runs `body` in a child process in a new network namespace with only loopback up; its
// result, or -1 when the namespace could not be had.
int InOwnNetwork(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNET) != 0 || std::system("ip link set lo up") != 0) _exit(100);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

bool Connected() {
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
}

// A pair of virtual Ethernet ends, both up: a link, with IPv6's link-local routes on it.
const std::string kLinkUp = "ip link add tlgwait0 type veth peer name tlgwait1 && "
                            "ip link set tlgwait0 up && ip link set tlgwait1 up";

struct Case {
    const char* name;
    std::string before; // commands run before the wait starts
    std::string during; // run in the background once the wait has begun ("" for none)
    const char* bound;  // TLG_NETWORK_WAIT_MS
    bool stop;          // the run is stopped at once
    bool connected;     // what the wait returns
};

TEST(NetworkWaitTest, WaitsForARouteOutAndNoLonger) {
    const Case cases[] = {
        {"a default route comes up during the wait", "",
         "sleep 0.2; " + kLinkUp + " && ip route add default dev tlgwait0", "60000", false, true},
        {"a route is there from the start", kLinkUp + " && ip addr add 10.20.30.40/24 dev tlgwait0",
         "", "0", false, true},
        {"loopback with more addresses leads nowhere", "ip addr add 127.0.0.2/8 dev lo", "", "300",
         false, false},
        {"a link with only link-local routes leads nowhere", kLinkUp, "", "300", false, false},
        {"a stopped run waits no longer", "", "", "60000", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = InOwnNetwork([&] {
            if (!c.before.empty() && std::system(c.before.c_str()) != 0) return 3;
            if (c.before.empty() && Connected()) return 4; // only loopback yet
            setenv("TLG_NETWORK_WAIT_MS", c.bound, 1);
            if (!c.during.empty() && std::system(("(" + c.during + ") &").c_str()) != 0) return 5;
            const bool stop = c.stop;
            return WaitForNetwork([stop] { return stop; }) ? 1 : 0;
        });
        if (result == -1) GTEST_SKIP() << "no network namespace of its own to be had";
        EXPECT_EQ(result, c.connected ? 1 : 0);
    }
}

} // namespace
} // namespace tlg::test
