// Fuzz target for the TCP reader's block handling: read cycles of any stop code, count and block
// size, and printer bytes in any pieces. The reader runs for a threaded port on one end of a
// connected socket pair, wired as the TCP port wires it, and the target is the printer on the
// other end. Every block fits the reader's buffer, and the port hands out the printer's bytes
// in order, none lost or doubled.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/reply_input.h"
#include "platform/dispatcher.h"
#include "ports/tcp_reader.h"
#include "ports/threaded_port.h"

namespace {

constexpr int64_t kStepLimitMs = 5000;

// A threaded port whose reader is the TCP reader on a socket it is given. The reader's worker
// thread is kept from one input to the next.
class SocketPairPort : public ThreadedPort {
public:
    SocketPairPort()
        : ThreadedPort({"shutdown", "shutdown: ", "read: ", "event: ", "collect: "}, kNoLargeReads) {
        ReadTH.oRead = [this](int32_t NumRcvd, const std::string& TCPData) {
            check(NumRcvd > 0 && NumRcvd <= kTcpReceiveBufferSize);
            check(static_cast<size_t>(NumRcvd) == TCPData.size());
            ReadTH_oRead(NumRcvd, TCPData);
        };
        resetReadCycle();
        check(ReadTH.OpenRdThread());
    }
    ~SocketPairPort() override { ReadTH.CloseTCPRdThread(); }

    bool OpenComm(const std::string&) override { return true; }
    bool CloseComm() override { return ReadTH.CloseTCPRdThread(); }
    bool WriteComm(const std::string&) override { return true; }
    bool PollDev() override { return true; }
    // As the TCP port: the run under way takes the stop code and counts afresh.
    void CancelRead() override {
        ThreadedPort::CancelRead();
        if (!readStopped_)
            startReader();
    }

    // A fresh read cycle on a new link; the last run has ended.
    void useSocket(int socket) {
        socket_ = socket;
        resetReadCycle();
    }

private:
    bool startReader() override { return ReadTH.StartRead(readCount_, blockCount_, socket_, this); }

    int socket_ = -1;
    clsTCPRd ReadTH;
};

bool writeAll(int fd, const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SocketPairPort port;
    int ends[2];
    check(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
    const int printer = ends[1];
    port.useSocket(ends[0]);
    ReplyInput input(data, size);
    std::string sent;
    std::string taken;
    const auto collect = [&] {
        if (port.BlockIsComplete())
            taken += port.GetReadData();
    };
    while (!input.empty()) {
        // A read cycle as the engine arms one, its counts as any caller could give them.
        const int32_t code = 1 + static_cast<int32_t>(input.upTo(3));
        port.ReadCount(input.whole());
        port.BlockCount(input.whole());
        check(port.ReadComm(code));
        const uint32_t pieces = input.upTo(7);
        for (uint32_t i = 0; i < pieces && !input.empty(); ++i) {
            const std::string piece = input.piece();
            check(writeAll(printer, piece));
            sent += piece;
            // The piece is taken in, or the run has stopped and it waits in the socket.
            check(platform::dispatcher().waitFor(kStepLimitMs, [&] {
                collect();
                return taken.size() == sent.size() || port.ReadStopped();
            }));
            check(sent.compare(0, taken.size(), taken) == 0);
        }
        if (input.byte() % 4 == 0)
            port.CancelRead();
    }
    // The printer hangs up: a run still under way ends with the link's loss.
    ::close(printer);
    check(platform::dispatcher().waitFor(kStepLimitMs, [&] {
        collect();
        return port.ReadStopped();
    }));
    collect();
    check(sent.compare(0, taken.size(), taken) == 0);
    ::close(ends[0]);
    return 0;
}
