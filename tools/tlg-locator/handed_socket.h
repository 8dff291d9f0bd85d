// The socket a service manager bound for the locator and handed over when it started it
// (systemd's socket activation): the environment names how many descriptors, from 3 up,
// LISTEN_FDS, and for which process, LISTEN_PID.
#pragma once

#include <string>

enum class HandedSocket {
    kNone,    // nothing handed over to this process: the locator binds its own socket
    kHanded,  // one IPv4 datagram socket, in socket
    kUnusable // something handed over that the locator cannot answer on; why says what
};

// Reads LISTEN_PID, LISTEN_FDS and LISTEN_FDNAMES and removes them from the environment, so
// nothing the locator might start takes them for its own. A handed descriptor is marked
// close-on-exec.
HandedSocket TakeHandedSocket(int& socket, std::string& why);
