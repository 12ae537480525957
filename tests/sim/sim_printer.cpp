/*
 * Simulates a printer on a pty or a loopback TCP link, with each link served on its own thread.
 * The server and client loops hand each accepted or connected socket to attach(), which makes it
 * the current link, and then to serve(), which feeds every read to onRead(). onRead() logs the
 * bytes and lets the download protocol take its share. It then matches the rest against the rule
 * table and queues replies and drops on the link. One mutex guards all shared state, and the
 * condition variable announces reads, connections and connect outcomes. The eventfd that stop()
 * makes readable ends every poll, which lets stop() join the threads.
 */
#include "tests/sim/sim_printer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace sim {

namespace {

const std::string kForceStopRequest("\x1D\x04\x01", 3);
const std::string kResetRequest("\x1D\xFF", 2);

// Pause between two connection attempts of a client.
constexpr int kRetryPauseMs = 20;

sockaddr_in loopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

void closeConnection(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

} // namespace

SimPrinter::SimPrinter() {
    // The eventfd is non-blocking so polling it never stalls. stop() makes it readable, and every
    // wait here watches it.
    stopFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stopFd_ < 0)
        throw std::runtime_error("eventfd failed");
    // The defaults are plain rules, so addRule() or setForceStopReply() replaces them like any
    // other request.
    rules_.set(Rule{kForceStopRequest, RuleAction::Answer, std::string(1, kDefaultForceStopReply), {}, 0});
    rules_.set(Rule{kResetRequest, RuleAction::DropLink, {}, {}, 0});
}

SimPrinter::~SimPrinter() {
    stop();
    ::close(stopFd_);
}

void SimPrinter::addRule(const std::string& request, const std::string& reply,
                         std::vector<size_t> chunks, int gapMs) {
    std::lock_guard lock(mutex_);
    rules_.set(Rule{request, RuleAction::Answer, reply, std::move(chunks), gapMs});
}

void SimPrinter::setReplyPieces(size_t size, int gapMs) {
    std::lock_guard lock(mutex_);
    pieceSize_ = size;
    pieceGapMs_ = gapMs;
}

void SimPrinter::setSilent(bool silent) {
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void SimPrinter::setReconnect(bool reconnect) {
    std::lock_guard lock(mutex_);
    reconnect_ = reconnect;
}

void SimPrinter::setListenOnce(bool once) {
    std::lock_guard lock(mutex_);
    listenOnce_ = once;
}

void SimPrinter::setForceStopReply(std::string reply) {
    std::lock_guard lock(mutex_);
    rules_.set(Rule{kForceStopRequest, RuleAction::Answer, std::move(reply), {}, 0});
}

void SimPrinter::enableDownloads(DownloadSettings settings) {
    std::lock_guard lock(mutex_);
    // emplace replaces any earlier protocol, so a second call starts with a fresh log.
    downloads_.emplace(settings);
}

DownloadLog SimPrinter::downloads() const {
    std::lock_guard lock(mutex_);
    return downloads_ ? downloads_->log() : DownloadLog{};
}

void SimPrinter::setWriteObserver(std::function<void(const WriteRecord&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void SimPrinter::startThread(std::function<void()> body) {
    std::lock_guard lock(mutex_);
    // After stop(), the body is dropped, so no thread can start that stop() would fail to join.
    if (!stopped_)
        threads_.emplace_back(std::move(body));
}

void SimPrinter::stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        if (!stopped_) {
            stopped_ = true;
            const uint64_t one = 1;
            // The eventfd is written only once. Its counter stays nonzero, so the descriptor
            // remains readable for every later poll.
            [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
        }
        // Threads are joined outside the lock because their bodies take mutex_, and joining while
        // holding it could deadlock. The swap also leaves a second stop() nothing to join.
        threads.swap(threads_);
    }
    // This wakes connectTcp() callers, whose wait also ends on stopped_.
    changed_.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

std::shared_ptr<LinkIo> SimPrinter::attach(int fd, LinkIo::Kind kind) {
    auto link = std::make_shared<LinkIo>(fd, kind, stopFd_);
    {
        std::lock_guard lock(mutex_);
        current_ = link;
        if (kind == LinkIo::Kind::Tcp)
            ++connections_;
        if (downloads_)
            downloads_->restart();
    }
    changed_.notify_all();
    return link;
}

LinkIo::End SimPrinter::serve(const std::shared_ptr<LinkIo>& link) {
    // Each link has its own pending tail, so a new connection never completes a request begun on
    // an old one.
    std::string pending;
    const LinkIo::End end = link->run([&](const std::string& bytes) { onRead(*link, pending, bytes); });
    std::lock_guard lock(mutex_);
    // A newer link may have become current in the meantime, so only this link's own entry is
    // cleared.
    if (current_ == link)
        current_.reset();
    return end;
}

void SimPrinter::onRead(LinkIo& link, std::string& pending, const std::string& bytes) {
    WriteRecord record{bytes, steadyMs()};
    std::vector<Rule> matched;
    std::vector<std::string> downloadReplies;
    bool silent = false;
    std::function<void(const WriteRecord&)> observer;
    {
        std::lock_guard lock(mutex_);
        writes_.push_back(record);
        received_ += bytes;
        // With downloads on, the protocol returns its own replies and leaves in forRules only the
        // bytes the rules should see.
        std::string forRules;
        if (downloads_)
            downloadReplies = downloads_->take(bytes, forRules);
        else
            forRules = bytes;
        matched = rules_.take(pending, forRules);
        // matched holds copies, so filling in chunks changes only this answer and not the table. A
        // 17-byte reply with pieces of 6 gets chunks {6, 6}, and replyWrites() sends the last 5
        // bytes as a final write. A reply shorter than one piece gets no chunks and goes out
        // whole.
        for (Rule& rule : matched) {
            if (rule.chunks.empty() && pieceSize_ > 0) {
                rule.chunks.assign(rule.reply.size() / pieceSize_, pieceSize_);
                rule.gapMs = pieceGapMs_;
            }
        }
        // These are copied under the lock so that the observer runs, and writes are queued,
        // without holding it.
        silent = silent_;
        observer = observer_;
        // Drops are counted even when the printer is silent, because silence does not suppress
        // DropLink rules.
        for (const Rule& rule : matched)
            if (rule.action == RuleAction::DropLink)
                ++drops_;
    }
    changed_.notify_all();
    if (observer)
        observer(record);
    if (!silent)
        for (std::string& reply : downloadReplies)
            link.queueWrite(std::move(reply), 0);
    // Writes and drops are queued in match order, so replies to requests before a reset go out
    // before the link drops.
    for (const Rule& rule : matched) {
        if (rule.action == RuleAction::DropLink) {
            link.queueDrop();
            continue;
        }
        if (silent)
            continue;
        // The first write goes out at once, and each later one waits gapMs.
        int gap = 0;
        for (std::string& write : rule.replyWrites()) {
            link.queueWrite(std::move(write), gap);
            gap = rule.gapMs;
        }
    }
}

void SimPrinter::servePty(int masterFd) {
    // Holding the lock across the stopped_ check and the thread start keeps stop() from missing
    // this thread.
    std::lock_guard lock(mutex_);
    if (stopped_)
        return;
    // The link is current before this returns, so send() reaches it at once.
    current_ = std::make_shared<LinkIo>(masterFd, LinkIo::Kind::Pty, stopFd_);
    // Unlike attach(), this neither counts a connection nor restarts the downloads.
    threads_.emplace_back([this, link = current_] { serve(link); });
}

uint16_t SimPrinter::listenTcpOnFourDigitPort() {
    // The search starts at a place that differs between test processes running side by side.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Candidates lie in 1100..9899, so every one has four digits.
        const auto candidate = static_cast<uint16_t>(1100 + (::getpid() * 41 + attempt * 197) % 8800);
        // A nonzero port comes back unchanged when it binds. A result of 0 means it could not be
        // used, so the next candidate is tried.
        if (listenTcp(candidate) == candidate)
            return candidate;
    }
    return 0;
}

uint16_t SimPrinter::listenTcp(uint16_t port, const std::string& listenAddress) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopbackAddress(port);
    // This overwrites the loopback address with the one asked for. An address that does not parse
    // makes the call fail.
    if (::inet_pton(AF_INET, listenAddress.c_str(), &address.sin_addr) != 1) {
        ::close(fd);
        return 0;
    }
    socklen_t length = sizeof address;
    // getsockname reports the port the system chose when 0 was asked for.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return 0;
    }
    {
        std::lock_guard lock(mutex_);
        // This is checked under the same lock that records the thread, so either stop() will join
        // the thread or the socket is closed here.
        if (stopped_) {
            ::close(fd);
            return 0;
        }
        threads_.emplace_back([this, fd] { serverLoop(fd); });
    }
    return ntohs(address.sin_port);
}

void SimPrinter::serverLoop(int listenFd) {
    for (;;) {
        pollfd fds[2] = {{stopFd_, POLLIN, 0}, {listenFd, POLLIN, 0}};
        // On EINTR the loop polls again, and any other error ends the loop.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        if (!fds[1].revents)
            continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // The connection is served on this thread, so a second connection waits in the backlog
        // until this one ends.
        const LinkIo::End end = serve(attach(fd, LinkIo::Kind::Tcp));
        closeConnection(fd);
        if (end == LinkIo::End::Stopped)
            break;
        std::lock_guard lock(mutex_);
        // Closing the listening socket below makes later connections to the port fail.
        if (listenOnce_)
            break;
    }
    ::close(listenFd);
}

bool SimPrinter::connectTcp(uint16_t port, int timeoutMs) {
    // The outcome is shared with the client thread, which may still set it after this call has
    // returned because of stop().
    auto outcome = std::make_shared<ConnectOutcome>();
    startThread([this, port, timeoutMs, outcome] { clientLoop(port, timeoutMs, outcome); });
    std::unique_lock lock(mutex_);
    // If stop() already ran, startThread() did nothing, and stopped_ ends the wait with connected
    // still false.
    changed_.wait(lock, [&] { return outcome->done || stopped_; });
    return outcome->connected;
}

void SimPrinter::startConnectTcp(uint16_t port, int timeoutMs) {
    // Nobody waits on this outcome.
    startThread([this, port, timeoutMs] { clientLoop(port, timeoutMs, std::make_shared<ConnectOutcome>()); });
}

bool SimPrinter::pauseUnlessStopped(int ms) const {
    pollfd p{stopFd_, POLLIN, 0};
    // Returns true only when the pause ran out. A readable stop descriptor or a poll error returns
    // false.
    return ::poll(&p, 1, ms) == 0;
}

int SimPrinter::connectOnce(uint16_t port, int64_t deadlineMs) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in address = loopbackAddress(port);
    // The socket is non-blocking, so this usually reports EINPROGRESS and the poll below waits for
    // the result.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (errno == EINPROGRESS) {
        const int64_t left = deadlineMs - steadyMs();
        pollfd fds[2] = {{stopFd_, POLLIN, 0}, {fd, POLLOUT, 0}};
        // This waits no longer than the deadline and gives up if stop() begins first.
        if (left > 0 && ::poll(fds, 2, static_cast<int>(left)) > 0 && !fds[0].revents && fds[1].revents) {
            int error = 0;
            socklen_t length = sizeof error;
            // Once the socket is writable, SO_ERROR holds the connect result, such as a refusal.
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                return fd;
        }
    }
    ::close(fd);
    return -1;
}

void SimPrinter::clientLoop(uint16_t port, int timeoutMs, std::shared_ptr<ConnectOutcome> outcome) {
    for (;;) {
        // Each round, whether the first connect or a reconnect, gets the full time-out.
        const int64_t deadline = steadyMs() + timeoutMs;
        int fd = connectOnce(port, deadline);
        // Retries every kRetryPauseMs until the deadline passes or stop() begins.
        while (fd < 0 && steadyMs() < deadline && pauseUnlessStopped(kRetryPauseMs))
            fd = connectOnce(port, deadline);
        // Attached before the outcome is told, so a link connectTcp() reports is current.
        const auto link = fd >= 0 ? attach(fd, LinkIo::Kind::Tcp) : nullptr;
        {
            std::lock_guard lock(mutex_);
            // Only the first round reports, and reconnects leave the outcome as it is.
            if (!outcome->done) {
                outcome->done = true;
                outcome->connected = fd >= 0;
            }
        }
        changed_.notify_all();
        if (!link)
            return;
        const LinkIo::End end = serve(link);
        closeConnection(fd);
        std::lock_guard lock(mutex_);
        // reconnect_ is read after the link ends, so setReconnect() also affects a connection that
        // is already up.
        if (end == LinkIo::End::Stopped || !reconnect_)
            return;
    }
}

bool SimPrinter::send(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    if (!current_)
        return false;
    current_->queueWrite(bytes, 0);
    return true;
}

void SimPrinter::dropLink() {
    std::lock_guard lock(mutex_);
    // The drop is counted even when no link is current.
    ++drops_;
    if (current_)
        current_->dropNow();
}

std::vector<WriteRecord> SimPrinter::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

std::string SimPrinter::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

bool SimPrinter::waitForReceived(size_t totalBytes, int ms) const {
    std::unique_lock lock(mutex_);
    // onRead() notifies changed_ after each read, which makes this re-check the total.
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return received_.size() >= totalBytes; });
}

int SimPrinter::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool SimPrinter::waitForConnections(int count, int ms) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return connections_ >= count; });
}

int SimPrinter::drops() const {
    std::lock_guard lock(mutex_);
    return drops_;
}

} // namespace sim
