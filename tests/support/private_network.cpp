/*
 * Builds an isolated environment out of Linux namespaces and then changes it with mounts.
 * EnterPrivateNetwork has to succeed first: it gives the process root's powers inside the new
 * namespaces, which the mount helpers rely on, and makes the mounts private so that later ones do
 * not spread outside. The helpers that return text report failure as a step plus the errno
 * message, and success as an empty string.
 */
#include "tests/support/private_network.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/securebits.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tlg::test {
namespace {

// Reads errno, so call it straight after the failing step, before another call can change it.
std::string Reason(const std::string& step) {
    return step + ": " + std::strerror(errno);
}

bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// A new network namespace starts with its loopback interface down. The flags are read first so
// that setting IFF_UP keeps the others.
bool LoopbackUp() {
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ioctl(s, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    ok = ok && ioctl(s, SIOCSIFFLAGS, &request) == 0;
    close(s);
    return ok;
}

} // namespace

std::string EnterPrivateNetwork() {
    // Taken before unshare: until the maps are written, the new user namespace would report the
    // overflow ids instead.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0)
        return Reason("private user and network namespaces are refused here (unshare)");
    // Without "deny" an unprivileged process may not write its group map; a kernel too old
    // to have the file needs neither.
    if (!WriteProcFile("/proc/self/setgroups", "deny") && errno != ENOENT)
        return Reason("cannot deny setgroups in the new user namespace");
    // The fields are inside id, outside id and count: "0 1000 1" makes user 1000 appear as root
    // and maps nobody else.
    if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n"))
        return Reason("cannot map the user into the new user namespace");
    if (!WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
        return Reason("cannot map the group into the new user namespace");
    if (!LoopbackUp()) return Reason("cannot bring up the loopback interface");
    // Mounts made from here on stay in this namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Reason("cannot make the mounts private");
    return "";
}

std::string BindFileOver(const std::string& target, const std::string& text) {
    char path[] = "/tmp/tlg-bound-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return Reason("cannot make a file for " + target);
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Files from mkstemp are readable by their owner alone; what replaces the target has to be
    // readable by other users too.
    fchmod(fd, 0644);
    close(fd);
    std::string error;
    if (!written)
        error = Reason("cannot write the file for " + target);
    else if (mount(path, target.c_str(), nullptr, MS_BIND, nullptr) != 0)
        error = Reason("cannot bind a file over " + target);
    // The mount holds the file; its name is no longer needed.
    unlink(path);
    return error;
}

std::string BindHostsFile(const std::string& text) {
    return BindFileOver("/etc/hosts", text);
}

std::string MountSmallDisk(const std::string& folder, long long bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return Reason("cannot mount a tmpfs on " + folder);
    return "";
}

std::string ResizeSmallDisk(const std::string& folder, long long bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    // MS_REMOUNT alters the mounted tmpfs in place, so its files stay. The flags are repeated
    // because a remount sets them anew.
    if (mount("tmpfs", folder.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV,
              options.c_str()) != 0)
        return Reason("cannot resize the tmpfs on " + folder);
    return "";
}

// SECBIT_NOROOT stops exec from granting capabilities just because the user id is 0, and the
// locked bit keeps the started program from undoing that.
bool DropRootPowersOnExec() {
    return prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED, 0, 0, 0) == 0;
}

} // namespace tlg::test
