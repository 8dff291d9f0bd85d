// A private network for tests of the shipped updater: the calling process moves into user,
// network and mount namespaces of its own, so servers can listen on any loopback address and
// port (80 and 2000 included), names can resolve through a hosts file of the test's own, and
// small file systems can be mounted, all without touching the machine or needing root.
// Everything the process starts afterwards lives in the same namespaces and goes with it.
#pragma once

#include <string>

namespace tlg::test {

// Enters the namespaces, maps the caller's user and group to root inside (the servers bind
// port 80 as root would), brings the loopback interface up and makes every mount private.
// The kernel refuses it to a process with more than one thread: call it from main() before
// anything starts a thread. Answers "" on success, else one line saying why it was refused.
std::string EnterPrivateNetwork();

// Binds a file holding text over target (an existing file) for this mount namespace: over
// /etc/hosts for names of the test's own, over the system's certificate bundle for an
// authority of its own. "" or the reason.
std::string BindFileOver(const std::string& target, const std::string& text);
std::string BindHostsFile(const std::string& text);

// Mounts a tmpfs of the given size over folder (for a disk that fills up), or gives the one
// mounted there a new size. "" or the reason.
std::string MountSmallDisk(const std::string& folder, long long bytes);
std::string ResizeSmallDisk(const std::string& folder, long long bytes);

// Makes the calling process start its programs as an ordinary user would run them: without
// the namespace root's capabilities, so file permissions bind them. Call in a child between
// fork and exec; false when the kernel refused.
bool DropRootPowersOnExec();

} // namespace tlg::test
