#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "platform/comm_timeouts.h"
#include "platform/dcb_record.h"
#include "platform/dispatcher.h"
#include "platform/serial_line.h"

namespace platform {

// A serial or parallel device node used the way a communications handle opened for overlapped
// input and output is used: one write, one read and one line-event watch may be outstanding at
// once; each starts at once or goes on in the background (997), and a zero-time check tells
// whether it has finished (258 while it runs). An I/O thread of the device's own does the
// waiting, and wakes the dispatcher that was current when the device opened each time an
// operation finishes, so that yielding waits look again at once (a dispatcher installed for a
// test must outlive the devices opened under it). A read's bytes are waited for by that
// dispatcher itself, which takes them on the main thread as they come; the I/O thread keeps the
// read's time-outs. The members are called from the main thread only.
//
// Calls that fail return false and leave the system error code in platform::lastError().
class CommDevice {
public:
    enum class Operation { Write = 0, Read = 1, Event = 2 };

    static constexpr uint32_t kPurgeTxClear = 4;
    static constexpr uint32_t kPurgeRxClear = 8;

    // Modem status bits.
    static constexpr uint32_t kCtsOn = 0x10;
    static constexpr uint32_t kDsrOn = 0x20;
    static constexpr uint32_t kRingOn = 0x40;
    static constexpr uint32_t kRlsdOn = 0x80;

    // Line events a watch reports: a change of CTS, DSR, carrier or ring.
    static constexpr uint32_t kEvCts = 0x08;
    static constexpr uint32_t kEvDsr = 0x10;
    static constexpr uint32_t kEvRlsd = 0x20;
    static constexpr uint32_t kEvRing = 0x100;

    CommDevice() = default;
    ~CommDevice(); // closes
    CommDevice(const CommDevice&) = delete;
    CommDevice& operator=(const CommDevice&) = delete;

    // Opens the node devices.ini maps `name` to ("COMn", "LPTn"), or `name` itself as a host path,
    // for this holder alone: a second holder gets 5. A terminal is put into raw mode. A device
    // that is open is closed first.
    bool open(const std::string& name);
    bool isOpen() const { return fd_ >= 0; }
    // Ends what is outstanding (a cancelled read keeps the bytes it got), stops the I/O thread
    // and closes. With nothing open: true, and no system call.
    bool close();

    // Checks that the device is a terminal (87 when not); the kernel's queues are fixed.
    bool setup(uint32_t inputQueue, uint32_t outputQueue);

    // The settings last set, with what the terminal reports put in.
    bool getState(DcbRecord& record);
    // Applies a whole record: 87 when it asks for what the line cannot do, or when the rate the
    // line holds afterwards is not the one asked for.
    bool setState(const DcbRecord& record);

    bool getTimeouts(CommTimeouts& timeouts);
    bool setTimeouts(const CommTimeouts& timeouts);

    // kPurgeTxClear drops written bytes not yet sent, kPurgeRxClear received bytes not yet read;
    // other bits give 87.
    bool purge(uint32_t flags);

    // The modem status bits; fails on a device without modem lines (87 for a pty).
    bool modemStatus(uint32_t& bits);

    // The line events the next watch waits for (the kEv bits; others give 87).
    bool setEventMask(uint32_t mask);

    // Each start returns true when the operation finished at once (lastError() 0); false with 997
    // when it goes on in the background, or with another code when it could not start. An
    // operation that is still running cannot be started again (87).
    //
    // A write hands the device what it takes at once; a device that refuses the first bytes
    // fails the start with its code. One that took every byte and holds none queued finishes at
    // once. The rest goes on in the background: the write finishes once its bytes have been
    // sent, when the write time-out passes, or when the device fails.
    bool startWrite(const std::string& bytes);
    // Reads up to buffer.size() bytes into `buffer`, which must stay valid until the read has
    // finished or the device is closed. `bytesRead` is the count when it finished at once.
    bool startRead(std::span<uint8_t> buffer, uint32_t& bytesRead);
    bool startEventWait();

    // The zero-time check: true when the operation is not running (finished or never started);
    // false with lastError() 258 while it runs.
    bool isDone(Operation operation);

    // How the last finished write ended: `written` is the count of bytes that went out; true
    // when that was all of them. Otherwise false with lastError() 121 when the write time-out
    // ended it or the device's code when the device failed; 996 while the write runs.
    bool writeResult(uint32_t& written);

    // The bytes the current read has put into its buffer since the last take, running or
    // finished: `offset` is where they start in the buffer. Each byte is taken once. `finished`
    // is the read's state at the same moment: once it is true, no byte follows those taken.
    // `error` is the code a finished read ended with when the device failed or hung up under it
    // (0 when it ended by its count or its time-outs).
    struct Arrival {
        uint32_t offset = 0;
        uint32_t count = 0;
        bool finished = false;
        int error = 0;
    };
    Arrival takeArrived();

    // The device has hung up or gone (a terminal whose other side closed, a printer node whose
    // printer was unplugged), seen by a read or, while nothing runs, by the I/O thread's watch
    // (a hang-up at once, a node removed from the file system within a second), which then
    // wakes the dispatcher. Nothing more can be read or written until it is opened
    // again. `hangUpError` is the code it is reported with.
    bool hungUp() const;
    int hangUpError() const;

    // Read requests since the device was opened, and the size asked for by the last one.
    uint64_t readRequests() const;
    uint32_t lastReadRequestSize() const;

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct OperationState {
        bool running = false;
        uint32_t count = 0; // bytes the operation has moved
        int error = 0;      // the code it ended with
        std::optional<TimePoint> deadline;
    };
    struct ReadState : OperationState {
        uint8_t* buffer = nullptr;
        uint32_t wanted = 0;
        uint32_t taken = 0; // bytes handed out by takeArrived
        bool endsOnAnyByte = false;
        std::optional<std::chrono::milliseconds> interval;
        TimePoint lastByte;
        bool watchedByMain = false; // the main thread waits for the bytes; the I/O thread does not
    };
    struct WriteState : OperationState {
        std::string bytes;
        size_t sent = 0;
        bool draining = false; // every byte given to the kernel; waiting for them to leave
        uint64_t number = 0;   // tells a write from the next one while the lock is let go
    };
    struct EventState : OperationState {
        uint32_t mask = 0;
        std::optional<serial_line::ModemLines> baseline; // none: the lines cannot be read
    };

    // The main thread's wait for the bytes of the running read, and what it does when they come.
    void watchForBytes();
    void bytesReady();
    void ioLoop();
    // One look at every running operation; returns when the loop should look again, and sets
    // `fdEvents` to what to wait for on the device.
    std::optional<TimePoint> step(std::unique_lock<std::mutex>& lock, short& fdEvents);
    void stepRead(TimePoint now);
    void stepWrite(std::unique_lock<std::mutex>& lock, TimePoint now);
    void stepEvent();
    // Reads what the device holds into the running read. A device that said it was ready and
    // then had nothing is left alone for a while when `pauseWhenEmpty`.
    void readSome(TimePoint now, bool pauseWhenEmpty = true);
    // A look from the main thread at a read it waits for takes the bytes that have come; false
    // when the main thread does not wait for the running read (or none runs).
    bool takeBytesWaiting(bool pauseWhenEmpty);
    void writeSome(TimePoint now);
    void finish(OperationState& operation, int error = 0);
    void noteHangUp(int error);
    // The device node is gone from the file system; looked at most every so often.
    bool nodeRemoved(TimePoint now);
    bool outputHeldByDsr();
    uint32_t changedEvents(const serial_line::ModemLines& now) const;
    bool fail(int code);
    bool done(); // an operation that finished at once: the last error is 0
    void wakeThread();

    int fd_ = -1;
    int wakeFd_ = -1;
    bool pseudoTerminal_ = false;
    std::thread thread_;
    Dispatcher* waker_ = nullptr;
    std::unique_ptr<ReadinessWatch> arrival_;

    mutable std::mutex mutex_;
    bool stopping_ = false;
    std::optional<TimePoint> ioWakeAt_; // when the I/O thread looks next by itself (none: never)
    bool completed_ = false; // an operation finished or bytes came since the main thread was last woken
    ReadState read_;
    WriteState write_;
    EventState event_;
    CommTimeouts timeouts_;
    DcbRecord record_;
    bool dsrOutputFlow_ = false; // DSR gates the output: asked for, and the device has modem lines
    // Set when the device said it was ready and then had nothing: until then it is not polled.
    std::optional<TimePoint> pollPause_;
    int hangUpError_ = 0; // not 0 once the device has hung up
    TimePoint nodeCheck_;  // when to look next whether the device node is still there
    uint64_t readRequests_ = 0;
    uint32_t lastReadRequestSize_ = 0;
};

} // namespace platform
