#include "platform/comm_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>
#include <utility>

#include "platform/comm_state.h"
#include "platform/device_node.h"
#include "platform/device_map.h"
#include "platform/dispatcher.h"
#include "platform/win_error.h"

namespace platform {

namespace {

using std::chrono::milliseconds;
using MonotonicClock = std::chrono::steady_clock;

// How often the I/O thread looks again at what no descriptor signals: the transmit queue while a
// write drains, and the modem lines (DSR holding output back, a line-event watch).
constexpr milliseconds kDrainRecheck{2};
constexpr milliseconds kLineRecheck{10};
// Bytes written between two looks at DSR while DSR gates the output.
constexpr size_t kFlowChunk = 64;
// How long a device that reported itself ready and then had nothing is left alone. Drivers without
// a poll of their own (the parallel printer port) always report ready.
constexpr milliseconds kNotReadyPause{5};

// The time `ms` after `from`; none for a time too long to matter (beyond a year).
std::optional<MonotonicClock::time_point> deadlineAfter(MonotonicClock::time_point from, std::optional<int64_t> ms) {
    constexpr int64_t kYearMs = 365LL * 24 * 3600 * 1000;
    if (!ms || *ms > kYearMs)
        return std::nullopt;
    return from + milliseconds(*ms);
}

void keepEarliest(std::optional<MonotonicClock::time_point>& wakeAt, std::optional<MonotonicClock::time_point> t) {
    if (t && (!wakeAt || *t < *wakeAt))
        wakeAt = t;
}

// What a freshly opened device reports before anything is set: binary mode, DTR and RTS raised.
DcbRecord freshRecord() {
    DcbRecord record;
    record.setFlag(DcbRecord::kBinary, true);
    record.setTwoBits(DcbRecord::kDtrControlShift, DcbRecord::kControlEnable);
    record.setTwoBits(DcbRecord::kRtsControlShift, DcbRecord::kControlEnable);
    return record;
}

// Closes a descriptor at the end of a scope unless released.
class DescriptorGuard {
public:
    explicit DescriptorGuard(int fd) : fd_(fd) {}
    ~DescriptorGuard() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DescriptorGuard(const DescriptorGuard&) = delete;
    DescriptorGuard& operator=(const DescriptorGuard&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

} // namespace

CommDevice::~CommDevice() { close(); }

bool CommDevice::fail(int code) {
    setLastError(code);
    return false;
}

bool CommDevice::done() {
    setLastError(kErrorSuccess);
    return true;
}

bool CommDevice::open(const std::string& name) {
    close();
    std::string path = DeviceMap::deviceFor(name);
    if (path.empty())
        path = name;
    DescriptorGuard device(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (device.get() < 0)
        return fail(winErrorFromErrno(errno));
    // Exclusive use: a lock on the node stops every other holder, root included.
    if (flock(device.get(), LOCK_EX | LOCK_NB) != 0)
        return fail(winErrorFromErrno(errno));
    if (isatty(device.get()))
        if (const int error = serial_line::makeRaw(device.get()))
            return fail(winErrorFromErrno(error));
    DescriptorGuard wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.get() < 0)
        return fail(winErrorFromErrno(errno));

    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
        completed_ = false;
        read_ = {};
        write_ = {};
        event_ = {};
        timeouts_ = {};
        record_ = freshRecord();
        dsrOutputFlow_ = false;
        pollPause_.reset();
        hangUpError_ = 0;
        nodeCheck_ = MonotonicClock::now() + kNodeRecheck;
        readRequests_ = 0;
        lastReadRequestSize_ = 0;
    }
    pseudoTerminal_ = serial_line::isPseudoTerminal(device.get());
    waker_ = &dispatcher();
    fd_ = device.get();
    wakeFd_ = wake.get();
    try {
        thread_ = std::thread([this] { ioLoop(); });
    } catch (const std::system_error&) {
        fd_ = wakeFd_ = -1;
        return fail(kErrorGenFailure);
    }
    device.release();
    wake.release();
    return true;
}

bool CommDevice::close() {
    if (fd_ < 0)
        return true;
    // What a write left unsent is dropped: the I/O thread's wait for the output to leave ends,
    // and the kernel's close does not wait for it either.
    if (!pseudoTerminal_ && isatty(fd_))
        serial_line::flushOutput(fd_);
    arrival_.reset();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        hangUpError_ = 0;
        for (OperationState* operation : {static_cast<OperationState*>(&read_),
                                          static_cast<OperationState*>(&write_),
                                          static_cast<OperationState*>(&event_)}) {
            operation->running = false;
        }
    }
    wakeThread();
    thread_.join();
    ::close(wakeFd_);
    wakeFd_ = -1;
    waker_->descriptorClosing(fd_);
    const int rc = ::close(fd_);
    const int error = errno;
    fd_ = -1;
    return rc == 0 || fail(winErrorFromErrno(error));
}

bool CommDevice::setup(uint32_t, uint32_t) {
    if (fd_ < 0)
        return fail(kErrorInvalidHandle);
    return isatty(fd_) || fail(kErrorInvalidParameter);
}

bool CommDevice::getState(DcbRecord& record) {
    if (fd_ < 0)
        return fail(kErrorInvalidHandle);
    serial_line::LineSettings line;
    if (const int error = serial_line::readSettings(fd_, line))
        return fail(winErrorFromErrno(error));
    DcbRecord current;
    {
        std::lock_guard lock(mutex_);
        current = record_;
    }
    mergeLineSettings(current, line);
    record = current;
    return true;
}

bool CommDevice::setState(const DcbRecord& record) {
    if (fd_ < 0)
        return fail(kErrorInvalidHandle);
    const std::optional<TerminalPlan> plan = terminalPlanFor(record);
    if (!plan)
        return fail(kErrorInvalidParameter);
    if (const int error = serial_line::applySettings(fd_, plan->line))
        return fail(winErrorFromErrno(error));
    // A driver may take a rate it cannot make and keep another: the rate is read back.
    serial_line::LineSettings held;
    if (const int error = serial_line::readSettings(fd_, held))
        return fail(winErrorFromErrno(error));
    if (held.baudRate != plan->line.baudRate)
        return fail(kErrorInvalidParameter);
    // A device without modem lines (a pty, some adaptors) takes the settings without them.
    if (plan->dtr)
        serial_line::setDtr(fd_, *plan->dtr);
    if (plan->rts)
        serial_line::setRts(fd_, *plan->rts);
    // Output gated by DSR is written in short pieces with a look at the line between them; a
    // device without modem lines has no DSR to gate it, and takes its writes whole.
    serial_line::ModemLines lines;
    const bool hasModemLines = serial_line::modemLines(fd_, lines) == 0;
    std::lock_guard lock(mutex_);
    record_ = record;
    dsrOutputFlow_ = plan->dsrOutputFlow && hasModemLines;
    return true;
}

bool CommDevice::getTimeouts(CommTimeouts& timeouts) {
    if (fd_ < 0)
        return fail(kErrorInvalidHandle);
    std::lock_guard lock(mutex_);
    timeouts = timeouts_;
    return true;
}

bool CommDevice::setTimeouts(const CommTimeouts& timeouts) {
    if (fd_ < 0)
        return fail(kErrorInvalidHandle);
    std::lock_guard lock(mutex_);
    timeouts_ = timeouts;
    return true;
}

bool CommDevice::purge(uint32_t flags) {
    if (fd_ < 0)
        return fail(kErrorInvalidHandle);
    if (flags & ~(kPurgeTxClear | kPurgeRxClear))
        return fail(kErrorInvalidParameter);
    // A write counts as finished only once its bytes have left, so what a flush of the output
    // drops is what a timed-out write left behind. A pty has no such queue: its flush would reach
    // into bytes the other side has not read yet.
    if ((flags & kPurgeTxClear) && !pseudoTerminal_)
        if (const int error = serial_line::flushOutput(fd_))
            return fail(winErrorFromErrno(error));
    if (flags & kPurgeRxClear)
        if (const int error = serial_line::flushInput(fd_))
            return fail(winErrorFromErrno(error));
    return true;
}

bool CommDevice::modemStatus(uint32_t& bits) {
    if (fd_ < 0)
        return fail(kErrorInvalidHandle);
    serial_line::ModemLines lines;
    if (const int error = serial_line::modemLines(fd_, lines))
        return fail(winErrorFromErrno(error));
    bits = (lines.cts ? kCtsOn : 0) | (lines.dsr ? kDsrOn : 0) | (lines.ring ? kRingOn : 0) |
           (lines.carrier ? kRlsdOn : 0);
    return true;
}

bool CommDevice::setEventMask(uint32_t mask) {
    if (fd_ < 0)
        return fail(kErrorInvalidHandle);
    if (mask & ~(kEvCts | kEvDsr | kEvRlsd | kEvRing))
        return fail(kErrorInvalidParameter);
    serial_line::ModemLines lines;
    const bool readable = serial_line::modemLines(fd_, lines) == 0;
    std::lock_guard lock(mutex_);
    // A new mask ends a running watch, as on a communications handle.
    if (event_.running)
        finish(event_);
    event_.mask = mask;
    event_.baseline = readable ? std::optional(lines) : std::nullopt;
    return true;
}

bool CommDevice::startWrite(const std::string& bytes) {
    {
        std::lock_guard lock(mutex_);
        if (write_.running)
            return fail(kErrorInvalidParameter);
        write_.count = 0;
        write_.error = kErrorSuccess;
        if (fd_ < 0)
            return fail(kErrorInvalidHandle);
        if (bytes.empty())
            return done();
        const auto now = MonotonicClock::now();
        write_.bytes = bytes;
        write_.sent = 0;
        write_.draining = false;
        write_.deadline = deadlineAfter(now, writeTimeoutMs(timeouts_, bytes.size()));
        ++write_.number;
        write_.running = true;
        if (!outputHeldByDsr())
            writeSome(now);
        if (!write_.running && write_.error != kErrorSuccess) {
            write_.count = 0;
            return fail(write_.error);
        }
        // All of it went and nothing waits in the output queue (a pseudo-terminal hands its bytes
        // over at once): only the transmitter's last character is left, so the write ends here
        // instead of on the I/O thread.
        int queued = 0;
        if (write_.draining && serial_line::outputQueued(fd_, queued) == 0 && queued == 0) {
            serial_line::drain(fd_);
            finish(write_);
            return done();
        }
    }
    wakeThread();
    return fail(kErrorIoPending);
}

bool CommDevice::startRead(std::span<uint8_t> buffer, uint32_t& bytesRead) {
    bytesRead = 0;
    bool timeOutsNeedThread = false;
    {
        std::lock_guard lock(mutex_);
        if (read_.running || buffer.size() > UINT32_MAX)
            return fail(kErrorInvalidParameter);
        read_.count = 0;
        read_.taken = 0;
        read_.error = kErrorSuccess;
        if (fd_ < 0)
            return fail(kErrorInvalidHandle);
        const auto wanted = static_cast<uint32_t>(buffer.size());
        ++readRequests_;
        lastReadRequestSize_ = wanted;
        const ReadRule rule = readRuleFor(timeouts_, wanted);

        // Bytes that are there already.
        uint32_t got = 0;
        if (wanted > 0) {
            const ssize_t n = ::read(fd_, buffer.data(), wanted);
            if (n > 0)
                got = static_cast<uint32_t>(n);
            else if (n == 0) { // raw terminals report no data with EAGAIN: 0 is a hang-up
                noteHangUp(kErrorDeviceNotConnected);
                return fail(kErrorDeviceNotConnected);
            } else if (errno != EAGAIN && errno != EINTR) {
                const int error = winErrorFromErrno(errno);
                noteHangUp(error);
                return fail(error);
            }
        }
        read_.count = got;
        if (got == wanted || rule.returnAtOnce || (got > 0 && rule.endsOnAnyByte)) {
            bytesRead = got;
            return done();
        }
        const auto now = MonotonicClock::now();
        read_.buffer = buffer.data();
        read_.wanted = wanted;
        read_.endsOnAnyByte = rule.endsOnAnyByte;
        read_.interval = rule.intervalMs ? std::optional(milliseconds(*rule.intervalMs)) : std::nullopt;
        read_.lastByte = now;
        read_.deadline = deadlineAfter(now, rule.totalMs);
        read_.running = true;
        read_.watchedByMain = true;
        // The main thread waits for the bytes itself, in its own event loop: the I/O thread keeps
        // only the read's time-outs, and is woken only when it would look too late for them.
        timeOutsNeedThread = read_.deadline && (!ioWakeAt_ || *read_.deadline < *ioWakeAt_);
    }
    watchForBytes();
    if (timeOutsNeedThread)
        wakeThread();
    return fail(kErrorIoPending);
}

void CommDevice::watchForBytes() {
    arrival_.reset(); // first, so that the dispatcher may lend its notifier to the new watch
    arrival_ = waker_->whenReady(fd_, POLLIN, [this] { bytesReady(); });
}

void CommDevice::bytesReady() {
    bool watchAgain = false;
    bool wakeIoThread = false;
    {
        std::lock_guard lock(mutex_);
        const uint32_t before = read_.count;
        if (!takeBytesWaiting(true) || !read_.running)
            return;
        if (read_.count == before) {
            // Ready with nothing to read (a driver that always says ready): the I/O thread takes
            // the read back, with its pause between looks.
            read_.watchedByMain = false;
            wakeIoThread = true;
        } else {
            watchAgain = true;
            // The first bytes start the gap the I/O thread times to the next.
            wakeIoThread = before == 0 && read_.interval;
        }
    }
    if (watchAgain)
        watchForBytes();
    if (wakeIoThread)
        wakeThread();
}

bool CommDevice::startEventWait() {
    {
        std::lock_guard lock(mutex_);
        if (event_.running)
            return fail(kErrorInvalidParameter);
        if (fd_ < 0)
            return fail(kErrorInvalidHandle);
        if (event_.mask == 0)
            return fail(kErrorInvalidParameter);
        // A change since the mask was set (or the last watch ended) is reported at once.
        serial_line::ModemLines lines;
        if (event_.baseline && serial_line::modemLines(fd_, lines) == 0 && changedEvents(lines) != 0) {
            event_.baseline = lines;
            return done();
        }
        event_.running = true;
    }
    wakeThread();
    return fail(kErrorIoPending);
}

bool CommDevice::isDone(Operation operation) {
    std::lock_guard lock(mutex_);
    if (operation == Operation::Read)
        takeBytesWaiting(false);
    const OperationState& state = operation == Operation::Write  ? static_cast<const OperationState&>(write_)
                                  : operation == Operation::Read ? static_cast<const OperationState&>(read_)
                                                                 : static_cast<const OperationState&>(event_);
    return !state.running || fail(kWaitTimeout);
}

bool CommDevice::writeResult(uint32_t& written) {
    std::lock_guard lock(mutex_);
    written = 0;
    if (write_.running)
        return fail(kErrorIoIncomplete);
    written = write_.count;
    if (write_.error != kErrorSuccess)
        return fail(write_.error);
    return done();
}

CommDevice::Arrival CommDevice::takeArrived() {
    std::lock_guard lock(mutex_);
    takeBytesWaiting(false);
    const Arrival arrival{read_.taken, read_.count - read_.taken, !read_.running, read_.running ? 0 : read_.error};
    read_.taken = read_.count;
    return arrival;
}

bool CommDevice::hungUp() const {
    std::lock_guard lock(mutex_);
    return hangUpError_ != 0;
}

int CommDevice::hangUpError() const {
    std::lock_guard lock(mutex_);
    return hangUpError_;
}

uint64_t CommDevice::readRequests() const {
    std::lock_guard lock(mutex_);
    return readRequests_;
}

uint32_t CommDevice::lastReadRequestSize() const {
    std::lock_guard lock(mutex_);
    return lastReadRequestSize_;
}

void CommDevice::wakeThread() {
    const uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
}

void CommDevice::noteHangUp(int error) {
    if (hangUpError_ == 0)
        hangUpError_ = error;
    completed_ = true;
}

void CommDevice::finish(OperationState& operation, int error) {
    operation.running = false;
    operation.error = error;
    operation.deadline.reset();
    completed_ = true;
}

void CommDevice::ioLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        short fdEvents = 0;
        const std::optional<MonotonicClock::time_point> wakeAt = step(lock, fdEvents);
        if (stopping_)
            break;
        ioWakeAt_ = wakeAt;
        int timeoutMs = -1;
        if (wakeAt) {
            const auto left = std::chrono::ceil<milliseconds>(*wakeAt - MonotonicClock::now()).count();
            timeoutMs = static_cast<int>(std::clamp<int64_t>(left, 0, INT_MAX));
        }
        const bool notify = std::exchange(completed_, false);
        // A device that has not hung up is watched even with nothing to wait for: its hang-up is
        // reported whatever events are asked for. While the main thread waits for a read's
        // bytes, it sees the hang-up itself, and ends the read with it; the device is then
        // watched here only for what else runs (room for a write's next bytes).
        const bool mainWatches = read_.running && read_.watchedByMain;
        const bool watched = fdEvents != 0 || (hangUpError_ == 0 && !mainWatches);
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {watched ? fd_ : -1, fdEvents, 0}};
        lock.unlock();
        // Yielding waits on the main thread look at the operations again.
        if (notify)
            waker_->wake();
        ::poll(fds, 2, timeoutMs);
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            (void)!::read(wakeFd_, &count, sizeof count);
        }
        lock.lock();
        const auto now = MonotonicClock::now();
        // A read the main thread watches (it may have started during the poll) is left to it.
        const bool mainWatchesNow = read_.running && read_.watchedByMain;
        if (read_.running && !mainWatchesNow && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            readSome(now);
        if (write_.running && (fdEvents & POLLOUT) && (fds[1].revents & (POLLOUT | POLLHUP | POLLERR)))
            writeSome(now);
        const bool removed = nodeRemoved(now);
        if (removed || (!mainWatchesNow && (fds[1].revents & POLLHUP))) {
            noteHangUp(kErrorDeviceNotConnected);
            // A read that took the device's last bytes can get no more: it ends with the error.
            if (read_.running)
                finish(read_, hangUpError_);
        }
    }
}

std::optional<CommDevice::TimePoint> CommDevice::step(std::unique_lock<std::mutex>& lock, short& fdEvents) {
    stepRead(MonotonicClock::now());
    stepWrite(lock, MonotonicClock::now());
    const auto now = MonotonicClock::now();
    stepEvent();

    std::optional<TimePoint> wakeAt;
    fdEvents = 0;
    if (read_.running) {
        if (!read_.watchedByMain)
            fdEvents |= POLLIN;
        keepEarliest(wakeAt, read_.deadline);
        if (read_.interval && read_.count > 0)
            keepEarliest(wakeAt, read_.lastByte + *read_.interval);
    }
    if (write_.running) {
        keepEarliest(wakeAt, write_.deadline);
        if (write_.draining)
            keepEarliest(wakeAt, now + kDrainRecheck);
        else if (outputHeldByDsr())
            keepEarliest(wakeAt, now + kLineRecheck);
        else
            fdEvents |= POLLOUT;
    }
    if (event_.running && event_.baseline)
        keepEarliest(wakeAt, now + kLineRecheck);
    if (hangUpError_ == 0)
        keepEarliest(wakeAt, nodeCheck_);
    if (pollPause_ && now < *pollPause_ && fdEvents != 0) {
        fdEvents = 0;
        keepEarliest(wakeAt, pollPause_);
    }
    return wakeAt;
}

void CommDevice::stepRead(TimePoint now) {
    if (!read_.running)
        return;
    // Time-outs end a read with what has come.
    if ((read_.deadline && now >= *read_.deadline) ||
        (read_.interval && read_.count > 0 && now - read_.lastByte >= *read_.interval))
        finish(read_);
}

void CommDevice::stepWrite(std::unique_lock<std::mutex>& lock, TimePoint now) {
    if (!write_.running)
        return;
    if (write_.deadline && now >= *write_.deadline) {
        // Bytes the kernel still holds have not gone out: only those that left count.
        int queued = 0;
        if (write_.draining && serial_line::outputQueued(fd_, queued) == 0 && queued > 0)
            write_.count -= std::min(write_.count, static_cast<uint32_t>(queued));
        finish(write_, kErrorSemTimeout);
        return;
    }
    if (!write_.draining)
        return;
    int queued = 0;
    if (serial_line::outputQueued(fd_, queued) == 0 && queued > 0)
        return;
    // Only what the transmitter itself holds is left: short, and waited for without the lock.
    const uint64_t number = write_.number;
    lock.unlock();
    serial_line::drain(fd_);
    lock.lock();
    if (write_.running && write_.number == number)
        finish(write_);
}

void CommDevice::stepEvent() {
    if (!event_.running || !event_.baseline)
        return;
    serial_line::ModemLines lines;
    if (serial_line::modemLines(fd_, lines) != 0 || changedEvents(lines) == 0)
        return;
    event_.baseline = lines;
    finish(event_);
}

bool CommDevice::nodeRemoved(TimePoint now) {
    if (hangUpError_ != 0 || now < nodeCheck_)
        return false;
    nodeCheck_ = now + kNodeRecheck;
    return nodeUnlinked(fd_);
}

void CommDevice::readSome(TimePoint now, bool pauseWhenEmpty) {
    const ssize_t n = ::read(fd_, read_.buffer + read_.count, read_.wanted - read_.count);
    if (n > 0) {
        read_.count += static_cast<uint32_t>(n);
        read_.lastByte = now;
        // The main thread takes in what came while the read goes on: it is woken for it.
        completed_ = true;
        if (read_.count == read_.wanted || read_.endsOnAnyByte)
            finish(read_);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        // A hang-up or a device error ends the read with what has come, and with its code.
        const int error = n == 0 ? kErrorDeviceNotConnected : winErrorFromErrno(errno);
        noteHangUp(error);
        finish(read_, error);
    } else if (pauseWhenEmpty) {
        pollPause_ = now + kNotReadyPause;
    }
}

bool CommDevice::takeBytesWaiting(bool pauseWhenEmpty) {
    if (!read_.running || !read_.watchedByMain)
        return false;
    readSome(MonotonicClock::now(), pauseWhenEmpty);
    // The main thread is awake and looks at the operations after this: no wake-up for it.
    completed_ = false;
    return true;
}

void CommDevice::writeSome(TimePoint now) {
    const size_t rest = write_.bytes.size() - write_.sent;
    const size_t chunk = dsrOutputFlow_ ? std::min(rest, kFlowChunk) : rest;
    const ssize_t n = ::write(fd_, write_.bytes.data() + write_.sent, chunk);
    if (n > 0) {
        write_.sent += static_cast<size_t>(n);
        write_.count = static_cast<uint32_t>(std::min<size_t>(write_.sent, UINT32_MAX));
        write_.draining = write_.sent == write_.bytes.size();
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        pollPause_ = now + kNotReadyPause;
    } else {
        // A device error ends the write with what has gone.
        finish(write_, n < 0 ? winErrorFromErrno(errno) : kErrorGenFailure);
    }
}

bool CommDevice::outputHeldByDsr() {
    if (!dsrOutputFlow_)
        return false;
    // Without readable modem lines there is no DSR to wait for.
    serial_line::ModemLines lines;
    return serial_line::modemLines(fd_, lines) == 0 && !lines.dsr;
}

uint32_t CommDevice::changedEvents(const serial_line::ModemLines& now) const {
    const serial_line::ModemLines& before = *event_.baseline;
    const uint32_t events = (now.cts != before.cts ? kEvCts : 0) | (now.dsr != before.dsr ? kEvDsr : 0) |
                            (now.carrier != before.carrier ? kEvRlsd : 0) | (now.ring != before.ring ? kEvRing : 0);
    return events & event_.mask;
}

} // namespace platform
