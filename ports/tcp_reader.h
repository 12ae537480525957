#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/dispatcher.h"
#include "platform/peer_close_watch.h"
#include "platform/reader_worker.h"
#include "platform/tcp_socket.h"
#include "platform/win_error.h"
#include "ports/tcp_stop_rule.h"
#include "ports/threaded_read_owner.h"

// The reader of a TCP port. The accept of a server and the watch of a client's idle link block on
// a worker thread; everything else (the receives, the stop rule, the counters, the calls into the
// port and the block event) runs on the main thread, so no state is shared.
//
// A run: StartRead stores the run's values and returns; at the next pump a server first accepts
// a connection (closing the one it accepted before), then the reader receives block after block,
// applying the stop rule to each. The port's ReadStopped is set before the last block's event.
// A peer that closes or a failed receive ends the run with a text for the port.
//
// A receive takes the bytes that have come at once; when none have, the main thread's dispatcher
// waits for the socket and the receive takes them when they come, with no thread between.
//
// A client's connection is watched on the worker from its opening on, so that a printer that
// closes or resets it while no run goes on is known at once (oLinkClosed) instead of at the next
// write. The watch only looks: bytes that come between runs wait in the socket for the next one.
// A run that ended with a failure ends the watch.
class clsTCPRd {
public:
    clsTCPRd();
    ~clsTCPRd();

    clsTCPRd(const clsTCPRd&) = delete;
    clsTCPRd& operator=(const clsTCPRd&) = delete;

    // Readies the reader for a newly opened port: counters 0, worker thread running.
    bool OpenRdThread();
    // Ends a run that goes on (waking a blocked accept or receive), stops the worker and closes
    // the connection a server accepted.
    bool CloseTCPRdThread();
    // Starts a run for `objVar` on `lSocket` (the connection of a client, the listening socket of
    // a server); returns before anything is received. When a run still goes on (the port was
    // told it stopped), the run takes the new values and goes on.
    bool StartRead(int32_t lngWaitNumBytes, int32_t lngBlockCount, platform::SocketHandle lSocket,
                   ThreadedReadOwner* objVar);
    // Watches the idle connection `lSocket` of a client from now until the port's reader is
    // closed, between runs.
    bool WatchIdleLink(platform::SocketHandle lSocket);
    bool ServerMode() const { return serverMode_; }
    std::string LastRdError() const { return errorText_; }

    // Raised on the main thread for each block received: its byte count and its bytes.
    std::function<void(int32_t NumRcvd, const std::string& TCPData)> oRead;
    // Raised on the main thread when the printer closed or reset the connection while no run
    // went on: the reason.
    std::function<void(const std::string& reason)> oLinkClosed;

    // The peer closed the connection.
    static constexpr const char* kConnectionClosedText = "TCP connection closed";
    // A receive failed; the socket error number follows.
    static constexpr const char* kReceiveErrorText = "TCP Read Socket Error";
    static constexpr const char* kAcceptErrorText = "Unable to accept connection";

private:
    struct Received {
        int count = 0; // bytes, 0 when the peer closed, -1 on error
        int error = 0;
        std::string bytes;

        // What a receive of `count` into `buffer` gave, right after it (the error is the
        // calling thread's last one).
        static Received of(int count, std::string buffer) {
            buffer.resize(count > 0 ? static_cast<size_t>(count) : 0);
            return {count, count < 0 ? platform::lastError() : 0, std::move(buffer)};
        }
    };

    void beginRun();
    void AcceptConnection();
    void ReadTCP();
    void takeBlock(Received block);
    void endRun();
    void endRunWithError(const std::string& text);
    void closeAccepted();
    void wake();
    // Starts the watch of a client's connection unless it runs already or is not wanted.
    void watchLink();
    // Ends the watch that runs, if any: the link is lost.
    void stopWatching();
    void takeWatchOutcome(uint64_t spell, platform::PeerCloseWatch::Outcome outcome);

    // Made for the first idle spell and kept for every later one. Before worker_: the worker's
    // steps use it until joined.
    std::optional<platform::PeerCloseWatch> watch_;
    platform::ReaderWorker worker_;
    std::string errorText_;
    ThreadedReadOwner* owner_ = nullptr;
    platform::SocketHandle socket_ = platform::kInvalidSocket;
    platform::SocketHandle accepted_ = platform::kInvalidSocket;
    TcpRunCounts counts_;
    std::string TCPData;
    bool serverMode_ = false;
    bool runActive_ = false;
    bool watchWanted_ = false; // a client's idle connection is to be watched between runs
    // The number of the latest idle spell; a wake names its spell, so a wake meant for one never
    // ends another.
    uint64_t watchSpell_ = 0;
    // That spell's watch is on the worker. A run wakes it and lets go of it: its end then needs
    // no delivery.
    bool watching_ = false;
    bool lookAtOnce_ = true; // the next receive first takes what has come, before it waits
    // The main thread's wait for the bytes of a receive that found none.
    std::unique_ptr<platform::ReadinessWatch> arrival_;
};
