// Whether this machine can reach anything beyond itself: a route of the kernel's main table
// through an interface other than loopback (IPv4 from /proc/net/route, IPv6 from
// /proc/net/ipv6_route, both of the process's network namespace).
#pragma once

namespace plat::net {

bool has_outside_route();

} // namespace plat::net
