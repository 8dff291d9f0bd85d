#include "net/network_route.h"

#include <fstream>
#include <sstream>
#include <string>

namespace plat::net {

namespace {

// /proc/net/route: a heading, then "Iface Destination Gateway ..." per route.
bool has_ipv4_route() {
    std::ifstream table("/proc/net/route");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string interface_name;
        if (fields >> interface_name && interface_name != "lo") return true;
    }
    return false;
}

// /proc/net/ipv6_route: "destination prefix-length source source-length next-hop metric
// references use flags interface" per route, addresses in 32 hex digits. Link-local (fe80::/10)
// and multicast (ff00::/8) routes exist on every interface that is up and lead nowhere beyond.
bool has_ipv6_route() {
    std::ifstream table("/proc/net/ipv6_route");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string destination, skipped, interface_name;
        fields >> destination;
        for (int i = 0; i < 8; ++i)
            fields >> skipped;
        if (!(fields >> interface_name) || interface_name == "lo") continue;
        if (destination.rfind("fe8", 0) == 0 || destination.rfind("ff", 0) == 0) continue;
        return true;
    }
    return false;
}

} // namespace

bool has_outside_route() {
    return has_ipv4_route() || has_ipv6_route();
}

} // namespace plat::net
