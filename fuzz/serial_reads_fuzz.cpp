// Fuzz target for the read cycles of the serial and parallel ports: printer bytes in any pieces
// against each kind of read the engine arms (counted, continuing, an image whose header gives the
// length still to come, a sized block read whose blocks are acknowledged, and data nobody asked
// for), on a serial port, a serial adaptor or a parallel port. The port opens the slave of a
// pseudo-terminal through devices.ini; the target is the printer on the master. A read completes
// once its target has come. Each input opens the port afresh and ends with every byte the
// printer sent handed out in order, none lost or doubled, and every acknowledge the port wrote at
// the printer.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/reply_input.h"
#include "platform/dispatcher.h"
#include "ports/overlapped_port.h"
#include "ports/parallel_port.h"
#include "ports/serial_port.h"

namespace {

constexpr int64_t kStepLimitMs = 5000;
// Bounds that keep one input within a fraction of a second: a parallel port pauses a few
// milliseconds around each read cycle and before each write while it reads.
constexpr uint32_t kMaxCycles = 32;
constexpr uint32_t kMaxPieces = 48;
constexpr size_t kMaxSent = 4096; // what the pseudo-terminal holds while nobody reads it
constexpr int kMaxAcknowledges = 16;
// The parallel port's read requests end 10 ms after they start instead of n + 3000 ms, so that a
// request the printer does not fill ends soon.
constexpr int32_t kParallelReadTimeoutMs = 10;
constexpr size_t kImageHeaderLength = 14;
const char kAcknowledge = '\x06';

bool waitUntil(const std::function<bool()>& done) {
    return platform::dispatcher().waitFor(kStepLimitMs, done);
}

// The printer's end of a pseudo-terminal pair whose slave is COM3 and LPT1 in the devices.ini of
// a program folder of the target's own.
class PrinterLine {
public:
    PrinterLine() {
        termios raw{};
        cfmakeraw(&raw);
        char name[256] = {};
        check(openpty(&master_, &slave_, name, &raw, nullptr) == 0);
        check(fcntl(master_, F_SETFL, O_NONBLOCK) == 0);
        home_.write("devices.ini", std::string("[Devices]\r\nCOM3=") + name + "\r\nLPT1=" + name + "\r\n");
    }
    ~PrinterLine() {
        close(master_);
        close(slave_);
    }
    PrinterLine(const PrinterLine&) = delete;
    PrinterLine& operator=(const PrinterLine&) = delete;

    // Nothing an input before left on the line.
    void clear() const { check(tcflush(slave_, TCIOFLUSH) == 0); }

    bool send(const std::string& bytes) const {
        size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + at, bytes.size() - at);
            if (n > 0)
                at += static_cast<size_t>(n);
            else if (n < 0 && errno == EAGAIN && ready(POLLOUT, kStepLimitMs))
                continue;
            else
                return false;
        }
        return true;
    }

    // The next byte the port wrote, waited for up to `ms`; -1 when none came.
    int receive(int ms) const {
        unsigned char byte = 0;
        if (!ready(POLLIN, ms) || ::read(master_, &byte, 1) != 1)
            return -1;
        return byte;
    }

private:
    bool ready(short events, int ms) const {
        pollfd watch{master_, events, 0};
        return ::poll(&watch, 1, ms) == 1 && (watch.revents & events) != 0;
    }

    InputFolder home_{"serial_reads_fuzz", "PELCOR_HOME"};
    int master_ = -1;
    int slave_ = -1;
};

enum class ReadKind { Counted, Continuing, Image, BlockAcknowledge, Unasked };

// Drives a port as the engine does: arms a read cycle, polls it between the printer's pieces and
// collects each block, reads an image's header, acknowledges the blocks of a sized block read,
// and takes in data nobody asked for while no read is armed.
class CycleDriver {
public:
    CycleDriver(OverlappedPort& port, bool parallel, const PrinterLine& printer)
        : port_(port), parallel_(parallel), printer_(printer) {}

    void arm(ReadKind kind, int32_t count, int32_t block, int32_t stopCode) {
        kind_ = kind;
        cycleData_.clear();
        sinceAcknowledge_ = 0;
        block_ = block;
        if (kind == ReadKind::Unasked) {
            // The console's look at a parallel port before it sends starts a request.
            check(port_.PollDev());
            reading_ = false;
            return;
        }
        port_.ReadCount(count);
        port_.BlockCount(block);
        reading_ = true;
        check(port_.ReadComm(stopCode));
    }

    // The printer sends `piece`; it is taken in, or it waits on the line for a read to come.
    void send(const std::string& piece) {
        check(printer_.send(piece));
        sent_ += piece;
        check(waitUntil([&] {
            pass();
            return settled();
        }));
        check(sent_.compare(0, taken_.size(), taken_) == 0);
    }

    // Counted reads of what is still on the line until all of it has been taken in.
    void takeTheRest() {
        for (int attempt = 0; attempt < 8 && taken_.size() < sent_.size(); ++attempt) {
            arm(ReadKind::Counted, static_cast<int32_t>(sent_.size() - taken_.size()), 0, STOP_R_NUM);
            check(waitUntil([&] {
                pass();
                return settled() || !reading_;
            }));
        }
        check(taken_ == sent_);
        // Every acknowledge was read as it came; nothing else was written.
        check(printer_.receive(0) == -1);
    }

private:
    // Whether the bytes sent so far are all taken in, or those left wait on the line for the
    // next read (a parallel port reads only while a request is outstanding); and a read whose
    // target has come has completed.
    bool settled() {
        const bool takenIn = taken_.size() == sent_.size() || (parallel_ && !reading_ && port_.ReadStopped());
        const bool targetReached = reading_ && static_cast<int64_t>(cycleData_.size()) >= port_.ReadCount();
        return takenIn && !targetReached;
    }

    // One engine pass over the port.
    void pass() {
        if (!reading_) {
            if (port_.DataAvailable())
                take(port_.GetReadData());
            return;
        }
        if (port_.ReadIsComplete()) {
            // Nothing fails on a line that stays up.
            check(port_.LastError().empty());
            reading_ = false;
            take(port_.GetReadData());
            return;
        }
        if (port_.BlockIsComplete())
            take(port_.GetReadData());
    }

    // The engine gives up a read it cannot go on with: one byte, one block.
    void dropRead() {
        reading_ = false;
        port_.ReadCount(1);
        port_.BlockCount(1);
    }

    void take(const std::string& data) {
        taken_ += data;
        check(taken_.size() <= sent_.size());
        cycleData_ += data;
        if (kind_ == ReadKind::Image && cycleData_.size() >= kImageHeaderLength &&
            cycleData_.size() - data.size() < kImageHeaderLength)
            readImageHeader();
        sinceAcknowledge_ += data.size();
        if (kind_ == ReadKind::BlockAcknowledge && !data.empty() &&
            sinceAcknowledge_ >= static_cast<size_t>(block_) && acknowledges_ < kMaxAcknowledges)
            acknowledge();
    }

    // The header's 32-bit little-endian length in bytes 11 to 14 tells the port the total: the
    // length and the header. A length beyond 31 bits stops the read.
    void readImageHeader() {
        const auto byte = [&](size_t i) { return int64_t{static_cast<unsigned char>(cycleData_[i])}; };
        const int64_t length = byte(10) | byte(11) << 8 | byte(12) << 16 | byte(13) << 24;
        const int64_t total = length + static_cast<int64_t>(kImageHeaderLength);
        if (total > INT32_MAX) {
            dropRead();
            return;
        }
        port_.ReadCount(static_cast<int32_t>(total));
    }

    // Writes an acknowledge once the last write has ended; it reaches the printer whole.
    void acknowledge() {
        sinceAcknowledge_ = 0;
        ++acknowledges_;
        check(waitUntil([&] { return port_.WriteIsComplete(); }));
        check(port_.WriteComm(std::string(1, kAcknowledge)));
        check(waitUntil([&] { return port_.WriteIsComplete(); }));
        check(!port_.WriteFailed());
        check(printer_.receive(static_cast<int>(kStepLimitMs)) == kAcknowledge);
    }

    OverlappedPort& port_;
    const bool parallel_;
    const PrinterLine& printer_;
    ReadKind kind_ = ReadKind::Unasked;
    bool reading_ = false;
    int32_t block_ = 0;
    std::string cycleData_;
    size_t sinceAcknowledge_ = 0;
    int acknowledges_ = 0;
    std::string sent_;
    std::string taken_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const PrinterLine printer;
    static clsRS232 serial;
    static clsLPT parallel;
    ReplyInput input(data, size);
    const uint8_t which = input.byte() % 3;
    OverlappedPort& port = which == 2 ? static_cast<OverlappedPort&>(parallel) : serial;
    printer.clear();
    check(port.OpenComm(which == 0 ? "COM3" : which == 1 ? "COM3x" : "LPT1"));
    if (which == 2) {
        port.ReadTotalTimeoutMultiplier(0);
        port.ReadTotalTimeoutConstant(kParallelReadTimeoutMs);
        check(port.SetCommTimeouts());
    }

    CycleDriver driver(port, which == 2, printer);
    uint32_t pieces = 0;
    size_t sent = 0;
    for (uint32_t cycle = 0; cycle < kMaxCycles && !input.empty(); ++cycle) {
        const auto kind = static_cast<ReadKind>(input.upTo(4));
        switch (kind) {
        case ReadKind::Counted:
        case ReadKind::Continuing:
        case ReadKind::Image: {
            const int32_t count = input.whole();
            const int32_t block = input.whole();
            driver.arm(kind, count, block, kind == ReadKind::Continuing ? STOP_R_CONTINUE : STOP_R_NUM);
            break;
        }
        case ReadKind::BlockAcknowledge: {
            const int32_t count = input.whole();
            driver.arm(kind, count, 1 + static_cast<int32_t>(input.upTo(2047)), STOP_R_NUM);
            break;
        }
        case ReadKind::Unasked:
            driver.arm(kind, 0, 0, 0);
            break;
        }
        for (uint32_t i = input.upTo(7); i > 0 && pieces < kMaxPieces && !input.empty(); --i, ++pieces) {
            const std::string piece = input.piece().substr(0, kMaxSent - sent);
            sent += piece.size();
            driver.send(piece);
        }
    }
    driver.takeTheRest();
    check(port.CloseComm());
    return 0;
}
