/*
 * Decides whether a test may listen on a low port. Root, or any port at or above the kernel's
 * first unprivileged port, passes at once. Otherwise the process unshares a user and a network
 * namespace and maps its own effective uid and gid to root there. It denies setgroups first so
 * that the gid map may be written, then brings up the new namespace's loopback link.
 */
#include "tests/support/privileged_ports.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace testsupport {

namespace {

bool writeFile(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}

int firstUnprivilegedPort() {
    std::ifstream in("/proc/sys/net/ipv4/ip_unprivileged_port_start");
    int port = 0;
    // Falls back to 1024 when the file cannot be opened or does not hold a number.
    return in >> port ? port : 1024;
}

// A new network namespace starts with its loopback link down.
bool loopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

bool enterOwnNamespaces() {
    // Taken before unshare, since each map names the id the process had outside the new namespace.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return false;
    // An unprivileged process must deny setgroups before it may write gid_map. Each map makes id 0
    // inside stand for exactly one outside id.
    return writeFile("/proc/self/setgroups", "deny") &&
           writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") && loopbackUp();
}

} // namespace

bool mayListenOnPort(int port) {
    if (::geteuid() == 0 || port >= firstUnprivilegedPort())
        return true;
    return enterOwnNamespaces();
}

} // namespace testsupport
