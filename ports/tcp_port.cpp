/*
 * Opens, drives and closes a TCP link to a printer for ThreadedPort, either as a client that
 * connects or as a server that listens for one connection, and leaves receiving to the reader
 * ReadTH. Every wait runs through the dispatcher's waitFor, so the main thread keeps serving
 * events, and a wait ends early once release() moves linkGeneration_ on. A client's loss is held
 * in linkLoss_ until release(), so every later write fails with it. The loss can come from the
 * reader's idle watch, from a failed read cycle or from a look before a write. dropUnreported_
 * marks a loss the idle watch found that nothing has reported yet.
 */
#include "ports/tcp_port.h"

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "platform/win_error.h"
#include "ports/tcp_link_name.h"
#include "ports/tcp_reader.h"

namespace {

// The address and port of a name, or run-time error 5 for a name that holds none.
TcpLinkName linkOf(const std::string& name, bool server) {
    const std::optional<TcpLinkName> link = tcpLinkName(name, server);
    if (!link)
        throw platform::RuntimeError(platform::kInvalidProcedureCall);
    return *link;
}

// Only the first three characters count, with case ignored, so "server, ..." and "Ser, ..." both
// open as a server.
bool isServerName(const std::string& name) {
    std::string head = name.substr(0, 3);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return head == "SER";
}

// The platform's last error number as decimal text, which the error texts below append.
std::string lastSocketError() { return std::to_string(platform::lastError()); }

} // namespace

clsTCP::clsTCP()
    : ThreadedPort({"TCP ShutDown Error", "clsTCP, ReadShutdown Error: ", "clsTCP, ReadComm Error: ",
                    "clsTCP, ReadTh Read Error: ", "clsTCP, GetReadData Error: "},
                   kNoLargeReads) {
    ReadTH.oRead = [this](int32_t NumRcvd, const std::string& TCPData) {
        ReadTH_oRead(NumRcvd, TCPData);
    };
    // A client's idle-link close found by the reader's watch on its worker reaches the port here.
    ReadTH.oLinkClosed = [this](const std::string& reason) { linkClosedWhileIdle(reason); };
    mstrTCPError = ReadTH.LastRdError();
}

clsTCP::~clsTCP() { release(); }

std::string clsTCP::release() {
    std::string problem;
    // Moving the generation on first makes any waitOnLink still running treat its socket as gone
    // and return false.
    ++linkGeneration_;
    linkWait_.reset();
    linkLoss_.clear();
    linkSeenOpenAt_ = {};
    dropUnreported_ = false;
    // The reader is stopped before the socket closes, so its worker no longer blocks on it; if
    // both fail, the socket's error text is the one returned.
    if (!ReadTH.CloseTCPRdThread())
        problem = ReadTH.LastRdError();
    if (socket_ != platform::kInvalidSocket) {
        // The dispatcher is told before the close, so it can drop any watch on this descriptor.
        platform::dispatcher().descriptorClosing(socket_);
        if (!platform::closeSocket(socket_))
            problem = "TCP Close Socket Error: " + lastSocketError();
        socket_ = platform::kInvalidSocket;
    }
    return problem;
}

bool clsTCP::openFailed(const std::string& text) {
    // release() runs before the text is set, so the failure text is what the port reports, not
    // release's own.
    release();
    mstrTCPError = text;
    return false;
}

bool clsTCP::waitOnLink(int64_t limitMs, const std::function<bool()>& ready) {
    const uint64_t generation = linkGeneration_;
    const platform::SocketHandle socket = socket_;
    bool isReady = false;
    platform::dispatcher().waitFor(limitMs, [&] {
        // A port closed meanwhile no longer owns the socket: it is not looked at again.
        if (linkGeneration_ != generation)
            return true;
        isReady = ready();
        // The socket's readiness to send (a connect that ended, room that came) ends the wait's
        // sleep at once; release() drops the watch before it closes the socket.
        if (!isReady && !linkWait_)
            linkWait_ = platform::dispatcher().whenReady(socket, POLLOUT, [this] { linkWait_.reset(); });
        return isReady;
    });
    // When the generation moved, release() has already dropped the watch, and linkWait_ may now
    // belong to a wait of a newer opening, so it is left alone.
    if (linkGeneration_ == generation)
        linkWait_.reset();
    if (linkGeneration_ != generation) {
        // A close or reopen during the wait reports the interrupted-call error, so callers' texts
        // end in its number.
        platform::setLastError(platform::kWsaEIntr);
        return false;
    }
    if (!isReady)
        platform::setLastError(platform::kWsaETimedOut);
    return isReady;
}

bool clsTCP::OpenComm(const std::string& CommDeviceName) {
    // Reopening an open port lets go of its reader and socket first.
    release();
    resetReadCycle();
    return isServerName(CommDeviceName) ? OpenCommS(CommDeviceName) : OpenCommC(CommDeviceName);
}

bool clsTCP::OpenCommC(const std::string& CommDeviceName) {
    try {
        serverMode_ = false;
        const TcpLinkName link = linkOf(CommDeviceName, false);
        address_ = platform::ipv4SocketAddress(platform::parseIPv4Address(link.address), link.port);
        socket_ = platform::openStreamSocket();
        if (socket_ == platform::kInvalidSocket)
            return openFailed("TCP Startup Error : " + lastSocketError() + " Is IP address correct?");
        // The connect only starts here; the wait below polls connectProgress until it is no longer
        // Pending or kConnectWaitMs has passed.
        if (!platform::startConnect(socket_, address_))
            return openFailed("TCP Connect Error: " + lastSocketError());
        const platform::SocketHandle socket = socket_;
        const uint64_t generation = linkGeneration_;
        int failure = 0;
        const bool settled = waitOnLink(kConnectWaitMs, [&] {
            const platform::ConnectProgress progress = platform::connectProgress(socket);
            if (progress == platform::ConnectProgress::Failed)
                failure = platform::lastError();
            return progress != platform::ConnectProgress::Pending;
        });
        if (!settled) {
            const std::string text = "TCP Connect Error: " + lastSocketError();
            // openFailed would release the socket of the newer opening, so only the text is set.
            if (linkGeneration_ != generation) {
                // Closed or opened again while it waited: what the port holds now is not ours.
                mstrTCPError = text;
                return false;
            }
            return openFailed(text);
        }
        if (failure != 0)
            return openFailed("TCP Connect Error: " + std::to_string(failure));
        // A client also needs the reader's idle watch; a server opens the reader only, because the
        // reader never watches a server's link.
        if (!ReadTH.OpenRdThread() || !ReadTH.WatchIdleLink(socket_))
            return openFailed(ReadTH.LastRdError());
        return true;
    } catch (...) {
        return openFailed(platform::trappedErrorText("clsTCP, OpenComm Error: "));
    }
}

bool clsTCP::OpenCommS(const std::string& CommDeviceName) {
    try {
        serverMode_ = true;
        const TcpLinkName link = linkOf(CommDeviceName, true);
        address_ = platform::ipv4SocketAddress(platform::parseIPv4Address(link.address), link.port);
        socket_ = platform::openStreamSocket();
        if (socket_ == platform::kInvalidSocket)
            return openFailed("TCP Startup Error : " + lastSocketError() + " Is IP address correct?");
        // The backlog of 1 matches the single printer connection the reader accepts per run.
        if (!platform::bindListener(socket_, address_) || !platform::listenSocket(socket_, 1))
            return openFailed("TCP Connect Error: " + lastSocketError());
        if (!ReadTH.OpenRdThread())
            return openFailed(ReadTH.LastRdError());
        return true;
    } catch (...) {
        return openFailed(platform::trappedErrorText("clsTCP, OpenComm Error: "));
    }
}

bool clsTCP::CloseComm() {
    mstrTCPError = release();
    readStopped_ = true; // the reader has been joined: no run goes on
    // True only when release() reported no problem.
    return mstrTCPError.empty();
}

bool clsTCP::sendBounded(const std::string& bytes) {
    if (sending_) {
        // Only one send at a time: the bytes of two would mix on the link.
        platform::setLastError(platform::kWsaEInProgress);
        return false;
    }
    sending_ = true;
    // The socket is captured once, so a reopen during a stall cannot redirect the rest of the
    // bytes.
    const platform::SocketHandle socket = socket_;
    size_t sent = 0;
    bool ok = true;
    do {
        const long n = platform::sendWithoutWaiting(socket, bytes.data() + sent, bytes.size() - sent);
        if (n < 0) {
            ok = false;
            break;
        }
        sent += static_cast<size_t>(n);
        // A partial send loops at once; only a send that took nothing waits. For example, with 10
        // bytes, 4 taken loops straight on, and a following 0 waits up to kSendStallMs for room
        // before sending the other 6.
        if (n == 0 && sent < bytes.size() &&
            !waitOnLink(kSendStallMs, [socket] { return platform::canSendNow(socket); })) {
            ok = false;
            break;
        }
    } while (sent < bytes.size());
    sending_ = false;
    return ok;
}

bool clsTCP::peerClosedLink() {
    const auto now = std::chrono::steady_clock::now();
    // linkSeenOpenAt_ starts at the clock's epoch after release(), so the first write after an
    // open always looks.
    if (now - linkSeenOpenAt_ < kLinkLookStands)
        return false;
    if (platform::peerHasClosed(socket_))
        return true;
    linkSeenOpenAt_ = now;
    return false;
}

bool clsTCP::WriteComm(const std::string& sLine) {
    // Set on every call, so WaitWriteComplete always answers true.
    writeComplete_ = true;
    try {
        // Only an open client link with no loss yet is looked at; a server's printer may connect
        // again.
        if (linkLoss_.empty() && !serverMode_ && socket_ != platform::kInvalidSocket && peerClosedLink())
            linkLoss_ = clsTCPRd::kConnectionClosedText;
        if (!linkLoss_.empty()) {
            mstrTCPError = linkLoss_;
            dropUnreported_ = false; // the failed write reports it
            return false;
        }
        if (!sendBounded(sLine)) {
            // The error number follows the text with no separator, as in "TCP Write Socket
            // Error10060".
            mstrTCPError = "TCP Write Socket Error" + lastSocketError();
            return false;
        }
        return true;
    } catch (...) {
        mstrTCPError = platform::trappedErrorText("clsTCP, WriteComm Error: ");
        return false;
    }
}

bool clsTCP::ReadComm(int32_t lReadFlg) {
    // Cleared first, so an error left over from before does not show with this read's result.
    mstrTCPError.clear();
    return ThreadedPort::ReadComm(lReadFlg);
}

void clsTCP::CancelRead() {
    ThreadedPort::CancelRead();
    // A cancelled run is restarted with the current counts unless readStopped_ is set, as
    // CloseComm does.
    if (!readStopped_)
        startReader();
}

bool clsTCP::startReader() {
    // If a run is still active, StartRead only hands it the new counts and socket.
    if (ReadTH.StartRead(readCount_, blockCount_, socket_, this))
        return true;
    mstrTCPError = ReadTH.LastRdError();
    return false;
}

void clsTCP::ReaderError(const std::string& text) {
    ThreadedPort::ReaderError(text);
    // A server's printer connects again for the next run; a client's link is gone.
    if (!serverMode_)
        linkLoss_ = text;
    dropUnreported_ = false; // the ended read cycle reports it
}

void clsTCP::linkClosedWhileIdle(const std::string& reason) {
    // The first reason is kept; a later close does not overwrite it.
    if (!linkLoss_.empty())
        return;
    linkLoss_ = reason;
    mstrTCPError = reason;
    dropUnreported_ = true;
}

std::string clsTCP::TakeLinkDrop() {
    // Each loss is handed out at most once: an empty text after it was taken, or once a failed
    // write or read has reported it.
    if (!dropUnreported_)
        return {};
    dropUnreported_ = false;
    return linkLoss_;
}

bool clsTCP::PollDev() {
    try {
        return ReadComm(0);
    } catch (...) {
        mstrTCPError = platform::trappedErrorText("TCP PollDev Error: ");
        return false;
    }
}

void clsTCP::WaitTimeTCP(int16_t iTime) {
    try {
        // With no condition, the wait lasts the full iTime, at most 32767 ms for an int16_t.
        platform::dispatcher().waitFor(iTime, nullptr);
    } catch (...) {
        mstrTCPError = platform::trappedErrorText("TCP WaitTimeTCP Error: ");
    }
}
