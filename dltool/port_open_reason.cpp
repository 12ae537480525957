/*
 * Explains why the USB printer port would not open by probing the device nodes directly. It globs
 * the configured pattern, tries to open each node for reading and writing, and turns the first
 * refusal into advice with NodeRefusalText, using the node's owning group. When no node refuses,
 * the port's own text is used.
 */
#include "dltool/port_open_reason.h"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/device_map.h"

namespace {

std::vector<std::string> nodesMatching(const std::string& pattern) {
    std::vector<std::string> nodes;
    glob_t matches{};
    // A failed or empty glob leaves the list empty; globfree runs in every case.
    if (::glob(pattern.c_str(), 0, nullptr, &matches) == 0)
        nodes.assign(matches.gl_pathv, matches.gl_pathv + matches.gl_pathc);
    ::globfree(&matches);
    return nodes;
}

std::string groupOf(const std::string& node) {
    struct stat status {};
    // When stat fails the group is unknown, and NodeRefusalText then gives advice without a group.
    if (::stat(node.c_str(), &status) != 0)
        return "";
    const group* owner = ::getgrgid(status.st_gid);
    return owner ? owner->gr_name : "";
}

// errno of an open of `node` for reading and writing; 0 when it opens.
int openErrno(const std::string& node) {
    // The node is opened only as a probe and closed at once. O_NONBLOCK keeps the open from
    // waiting on the device.
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

} // namespace

std::string NodeRefusalText(const std::string& node, int errnoValue, const std::string& group) {
    switch (errnoValue) {
    case EACCES:
    case EPERM:
        // An unknown group or root gets no advice to join a group.
        if (group.empty() || group == "root")
            return "permission denied on " + node + ": this user needs read and write access to it";
        return "permission denied on " + node + ": join the " + group + " group";
    case EBUSY:
        return node + " is in use by another program";
    case ENODEV:
    case ENXIO:
    case ENOENT:
        return "no printer behind " + node + ": is it switched on and plugged in?";
    default:
        return std::strerror(errnoValue) + std::string(" on ") + node;
    }
}

std::string PortOpenReason(const std::string& key, const std::string& portError) {
    // Only the printer class is probed; every other key returns the port's text unchanged.
    if (key != "USB, P")
        return portError;
    const std::string pattern = platform::DeviceMap::usbPrinterGlob();
    const std::vector<std::string> nodes = nodesMatching(pattern);
    if (nodes.empty())
        return "no printer at " + pattern + ": is it switched on and plugged in?";
    // The first node that refuses decides the text. If every node opens, the port's own text
    // stands.
    for (const std::string& node : nodes)
        if (const int refusal = openErrno(node); refusal != 0)
            return NodeRefusalText(node, refusal, groupOf(node));
    return portError;
}
