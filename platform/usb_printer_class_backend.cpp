/*
 * Reaches printer-class devices through the kernel's printer nodes: enumeration globs the nodes
 * and builds each device path from sysfs, and openPipe finds the node whose path matches the pipe
 * name. One Node per open node is shared through the weak pointers in openNodes_, so a device's
 * read and write pipes use one descriptor, closed when the last pipe lets go. Each Node's watcher
 * thread flags a hang-up and wakes the dispatcher, and each pipe's own eventfd lets cancel() wake
 * its read.
 */
#include "platform/usb_printer_class_backend.h"

#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <fstream>
#include <strings.h>
#include <system_error>
#include <thread>

#include "platform/device_node.h"
#include "platform/dispatcher.h"
#include "platform/dispatcher.h"
#include "platform/win_error.h"

namespace platform {

// An open node, watched for its hang-up by a thread of its own for as long as it is open.
struct UsbPrinterClassBackend::Node {
    // Without a stop event the watcher could never be told to end, so the node stays unwatched and
    // hungUp stays false.
    explicit Node(int descriptor) : fd(descriptor), stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (stopFd_ < 0)
            return;
        try {
            watcher_ = std::thread([this, waker = &dispatcher()] { watch(*waker); });
        } catch (const std::system_error&) {
            // Unwatched, the node still works; its loss shows when it is used.
        }
    }
    ~Node() {
        if (watcher_.joinable()) {
            // The stop event is signalled and the watcher joined before either descriptor is
            // closed, so the watcher never polls a closed or reused descriptor.
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t ignored = ::write(stopFd_, &one, sizeof one);
            watcher_.join();
        }
        if (stopFd_ >= 0)
            ::close(stopFd_);
        ::close(fd);
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const int fd;
    std::atomic<bool> hungUp{false};

private:
    void watch(Dispatcher& waker) {
        for (;;) {
            // An event mask of 0 on the node still reports POLLHUP, which poll always returns; the
            // stop event wakes the wait as soon as the destructor writes to it.
            pollfd fds[2] = {{fd, 0, 0}, {stopFd_, POLLIN, 0}};
            // The wait times out every kNodeRecheck, so a node that is removed without a hang-up
            // is still seen by nodeUnlinked; a poll failure other than an interrupt ends the watch
            // without flagging anything.
            if (::poll(fds, 2, static_cast<int>(kNodeRecheck.count())) < 0 && errno != EINTR)
                return;
            if (fds[1].revents != 0)
                return;
            if ((fds[0].revents & POLLHUP) || nodeUnlinked(fd)) {
                // The flag is set before the wake, so whatever runs on the wake already sees
                // hungUp true; nothing here sets it back to false.
                hungUp = true;
                waker.wake();
                return;
            }
        }
    }

    const int stopFd_;
    std::thread watcher_;
};

namespace {

int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int pollTimeout(int64_t leftMs) { return static_cast<int>(std::clamp<int64_t>(leftMs, 0, INT_MAX)); }

// One pipe on a shared node descriptor. The read pipe waits on the node and on its own cancel
// event, so that cancel() wakes a read that is under way.
class NodePipe : public UsbPipe {
public:
    NodePipe(std::shared_ptr<UsbPrinterClassBackend::Node> node, int cancelFd, UsbPipeTimes times)
        : node_(std::move(node)), cancelFd_(cancelFd), times_(times) {}
    ~NodePipe() override { ::close(cancelFd_); }

    int read(char* buffer, int size) override {
        if (size <= 0) {
            setLastError(kErrorInvalidParameter);
            return -1;
        }
        // readIdleMs bounds the whole read, not each wait: with 500 ms and a wakeup after 200 ms
        // that yields EAGAIN, the next poll waits about 300 ms.
        const int64_t deadline = steadyMs() + times_.readIdleMs;
        for (;;) {
            pollfd fds[2] = {{node_->fd, POLLIN, 0}, {cancelFd_, POLLIN, 0}};
            const int ready = ::poll(fds, 2, pollTimeout(deadline - steadyMs()));
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                setLastError(winErrorFromErrno(errno));
                return -1;
            }
            // Cancel is checked before data, so it wins over bytes that arrived at the same time;
            // the event is not read back here, so it stays signalled and later reads on this pipe
            // end the same way.
            if (fds[1].revents != 0) {
                setLastError(kErrorOperationAborted);
                return -1;
            }
            if (fds[0].revents != 0) {
                const ssize_t got = ::read(node_->fd, buffer, static_cast<size_t>(size));
                // Nothing from a node that hung up (a pseudo-terminal standing in for one says
                // EIO): its printer is gone, and no byte will come.
                if ((got == 0 || (got < 0 && errno == EIO)) && (fds[0].revents & POLLHUP)) {
                    setLastError(kErrorDeviceNotConnected);
                    return -1;
                }
                if (got >= 0)
                    return static_cast<int>(got);
                if (errno != EAGAIN && errno != EINTR) {
                    setLastError(winErrorFromErrno(errno));
                    return -1;
                }
            }
            // A timeout returns 0 with no error set, the same value as a read of zero bytes
            // without a hang-up.
            if (steadyMs() >= deadline)
                return 0;
        }
    }

    bool write(const std::string& bytes) override {
        // writeMs bounds the whole write across partial writes and waits; true comes only once
        // every byte is out, and at once for an empty string.
        const int64_t deadline = steadyMs() + times_.writeMs;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t sent = ::write(node_->fd, bytes.data() + done, bytes.size() - done);
            if (sent > 0) {
                done += static_cast<size_t>(sent);
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && errno != EAGAIN) {
                setLastError(winErrorFromErrno(errno));
                return false;
            }
            // Reached on EAGAIN or on a zero-byte write: both wait for room until the deadline
            // runs out, then fail with kErrorSemTimeout.
            const int64_t left = deadline - steadyMs();
            if (left <= 0) {
                setLastError(kErrorSemTimeout);
                return false;
            }
            // The other ports go on while this one waits for room.
            dispatcher().waitForDescriptor(node_->fd, POLLOUT, left);
        }
        return true;
    }

    void cancel() override {
        // Only this pipe's cancel event is signalled, so the shared node and the other pipe go on
        // untouched.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(cancelFd_, &one, sizeof one);
    }

    bool hungUp() const override { return node_->hungUp; }

private:
    std::shared_ptr<UsbPrinterClassBackend::Node> node_;
    const int cancelFd_;
    const UsbPipeTimes times_;
};

// Only the first line is read, with trailing carriage returns, blanks and tabs stripped; a missing
// file gives an empty string.
std::string readTrimmed(const std::string& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

// A four-digit hexadecimal id as sysfs shows it; 0 when the file is missing or malformed.
uint16_t readId(const std::string& file) {
    const std::string text = readTrimmed(file);
    // At most four hex digits keeps stoul within uint16_t, so ffff is the largest value that
    // passes.
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return 0;
    return static_cast<uint16_t>(std::stoul(text, nullptr, 16));
}

std::string baseName(const std::string& node) {
    const size_t slash = node.find_last_of('/');
    return slash == std::string::npos ? node : node.substr(slash + 1);
}

} // namespace

UsbPrinterClassBackend::UsbPrinterClassBackend(std::string nodeGlob, UsbPipeTimes times,
                                               std::string sysfsRoot)
    : nodeGlob_(std::move(nodeGlob)), times_(times), sysfsRoot_(std::move(sysfsRoot)) {}

std::string UsbPrinterClassBackend::pathFor(const std::string& node) const {
    const std::string name = baseName(node);
    const std::string deviceFolder = sysfsRoot_ + "/" + name + "/device/../";
    std::string instance = readTrimmed(deviceFolder + "serial");
    // With no serial the node name, such as lp0, stands in, so each node still gets a distinct
    // path.
    if (instance.empty())
        instance = name;
    return usbInterfacePath(readId(deviceFolder + "idVendor"), readId(deviceFolder + "idProduct"),
                            instance, UsbInterfaceClass::PrinterClass);
}

std::vector<std::pair<std::string, std::string>> UsbPrinterClassBackend::nodesAndPaths() const {
    std::vector<std::pair<std::string, std::string>> found;
    glob_t matches{};
    if (::glob(nodeGlob_.c_str(), 0, nullptr, &matches) == 0) {
        for (size_t i = 0; i < matches.gl_pathc; ++i)
            found.emplace_back(matches.gl_pathv[i], pathFor(matches.gl_pathv[i]));
    }
    ::globfree(&matches);
    return found;
}

UsbInterfaceList UsbPrinterClassBackend::interfaces() {
    std::vector<std::string> paths;
    for (const auto& entry : nodesAndPaths())
        paths.push_back(entry.second);
    return UsbInterfaceList(std::move(paths));
}

std::unique_ptr<UsbPipe> UsbPrinterClassBackend::openPipe(const std::string& pipeName) {
    std::string devicePath;
    bool writePipe = false;
    std::string node;
    // Paths are compared without regard to case, and the nodes are enumerated afresh, so a node
    // gone since interfaces() is not found.
    if (splitUsbPipeName(pipeName, devicePath, writePipe)) {
        for (const auto& [candidate, path] : nodesAndPaths()) {
            if (strcasecmp(path.c_str(), devicePath.c_str()) == 0) {
                node = candidate;
                break;
            }
        }
    }
    if (node.empty()) {
        setLastError(kErrorFileNotFound);
        return nullptr;
    }

    // An expired entry, or a new one made by operator[], gives null and the node is opened again;
    // otherwise this pipe joins the descriptor already open.
    std::shared_ptr<Node> shared = openNodes_[node].lock();
    if (!shared) {
        // Non-blocking, so reads and writes wait in poll and the dispatcher rather than in the
        // call itself.
        const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            setLastError(winErrorFromErrno(errno));
            return nullptr;
        }
        shared = std::make_shared<Node>(fd);
        openNodes_[node] = shared;
    }
    // If the cancel event cannot be made, the local pointer is the only one released, so a Node
    // opened just now is closed again.
    const int cancelFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (cancelFd < 0) {
        setLastError(winErrorFromErrno(errno));
        return nullptr;
    }
    return std::make_unique<NodePipe>(std::move(shared), cancelFd, times_);
}

} // namespace platform
