// A long link between two network namespaces of this process, crossed by real kernel TCP: each
// namespace has a tap device on a vde_switch hub of its own, and wirefilter joins the two hubs,
// delaying (and dropping) what passes in both directions. The kernels this runs on have no
// netem, so the delay is made in user space.
//
// The vendor's side holds the vendor web host's and the run-time host's addresses, the client
// side one address of its own; all of them are loopback addresses, moved off the loopback
// interface onto the taps (with route_localnet), so nothing here can reach or be reached from
// a real network. Every helper is stopped by its pid when the object goes, and the namespaces
// go with the process.
#pragma once

#include <memory>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace tlg::bench {

class EmulatedLink {
public:
    EmulatedLink() = default;
    ~EmulatedLink();
    EmulatedLink(const EmulatedLink&) = delete;
    EmulatedLink& operator=(const EmulatedLink&) = delete;

    // Builds the namespaces, the hubs and the filter (no delay, no loss) and leaves the
    // calling thread in the client's namespace. The process must be root and have one thread.
    // "" on success, else one line saying what was refused.
    std::string Build();

    // The calling thread's network namespace: where the servers or the client start.
    void EnterVendorSide();
    void EnterClientSide();

    // Restarts the filter with this delay in each direction and this loss (a percentage of
    // the frames in each direction). False when the filter did not start.
    bool Filter(int oneWayDelayMs, double lossPercent);

    // Waits (bounded) until a TCP connect from the client's side to port on the vendor web
    // host's address goes through: after Filter, once wirefilter has joined the hubs.
    bool WaitForPassage(int port) const;

    // The median time of `samples` TCP connects from the client's side to port on the vendor
    // web host's address (the round trip the link adds, as a client's first packet pair
    // sees it); -1 when a connect failed within its bound. Call from the client's side.
    double ConnectRoundTripMs(int port, int samples) const;

private:
    std::string StartHub(const char* tap, const std::string& socketFolder,
                         std::unique_ptr<test::ChildProcess>& hub);

    test::TempDir m_sockets;
    int m_vendorNamespace = -1;
    int m_clientNamespace = -1;
    int m_consoleInput = -1; // write end of the pipe the helpers read their console from
    std::unique_ptr<test::ChildProcess> m_vendorHub;
    std::unique_ptr<test::ChildProcess> m_clientHub;
    std::unique_ptr<test::ChildProcess> m_filter;
};

} // namespace tlg::bench
