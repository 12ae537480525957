#include "ports/tcp_port.h"

#include <algorithm>
#include <cctype>

#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "platform/win_error.h"
#include "ports/tcp_link_name.h"

namespace {

// The address and port of a name, or run-time error 5 for a name that holds none.
TcpLinkName linkOf(const std::string& name, bool server) {
    const std::optional<TcpLinkName> link = tcpLinkName(name, server);
    if (!link)
        throw platform::RuntimeError(platform::kInvalidProcedureCall);
    return *link;
}

bool isServerName(const std::string& name) {
    std::string head = name.substr(0, 3);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return head == "SER";
}

std::string lastSocketError() { return std::to_string(platform::lastError()); }

} // namespace

clsTCP::clsTCP() {
    ReadTH.oRead = [this](int32_t NumRcvd, const std::string& TCPData) {
        ReadTH_oRead(NumRcvd, TCPData);
    };
    mstrTCPError = ReadTH.LastRdError();
}

clsTCP::~clsTCP() { release(); }

std::string clsTCP::release() {
    std::string problem;
    if (!ReadTH.CloseTCPRdThread())
        problem = ReadTH.LastRdError();
    if (socket_ != platform::kInvalidSocket) {
        if (!platform::closeSocket(socket_))
            problem = "TCP Close Socket Error: " + lastSocketError();
        socket_ = platform::kInvalidSocket;
    }
    return problem;
}

bool clsTCP::openFailed(const std::string& text) {
    release();
    mstrTCPError = text;
    return false;
}

bool clsTCP::OpenComm(const std::string& CommDeviceName) {
    // Reopening an open port lets go of its reader and socket first.
    release();
    stopRead_ = STOP_R;
    readStopped_ = true;
    writeComplete_ = true;
    readCount_ = 1;
    blockCount_ = 1;
    total_ = 0;
    receiveText_.clear();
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
        if (!platform::connectSocket(socket_, address_))
            return openFailed("TCP Connect Error: " + lastSocketError());
        if (!ReadTH.OpenRdThread())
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
    return mstrTCPError.empty();
}

bool clsTCP::WriteComm(const std::string& sLine) {
    writeComplete_ = true;
    try {
        if (!platform::sendAll(socket_, sLine)) {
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
    try {
        mstrTCPError.clear();
        if (blockFlag_ && total_ >= readCount_)
            return true; // the completed data waits for collection
        if (!blockFlag_) {
            receiveText_.clear();
            total_ = 0;
        }
        blockFlag_ = false;
        stopRead_ = lReadFlg;
        if (readStopped_) {
            if (!ReadTH.StartRead(readCount_, blockCount_, socket_, this)) {
                mstrTCPError = ReadTH.LastRdError();
                return false;
            }
            readStopped_ = false;
        }
        return true;
    } catch (...) {
        mstrTCPError = platform::trappedErrorText("clsTCP, ReadComm Error: ");
        return false;
    }
}

void clsTCP::ReadTH_oRead(int32_t NumRcvd, const std::string& TCPData) {
    try {
        mstrTCPError.clear();
        if (NumRcvd == 0)
            return;
        receiveText_ += TCPData;
        blockFlag_ = true;
        // A run that never stops (code 3) must not carry the total past the 32-bit range.
        total_ = static_cast<int32_t>(std::min<int64_t>(int64_t{total_} + NumRcvd, INT32_MAX));
    } catch (...) {
        mstrTCPError = platform::trappedErrorText("clsTCP, ReadTh Read Error: ");
    }
}

std::string clsTCP::GetReadData() {
    blockFlag_ = false;
    std::string data = std::move(receiveText_);
    receiveText_.clear();
    if (total_ >= readCount_) {
        readCount_ = 0;
        total_ = 0;
        blockCount_ = 0;
    }
    return data;
}

bool clsTCP::ReadShutdown(int32_t lType) {
    try {
        mstrTCPError.clear();
        stopRead_ = lType;
        if (!readStopped_) {
            // The printer answers the force stop, so a receive that blocks comes back.
            if (lType == STOP_R_FORCE)
                WriteComm(std::string("\x1d\x04\x01", 3));
            platform::dispatcher().waitFor(kShutdownWaitMs, [this] { return readStopped_; });
        }
        if (readStopped_)
            return true;
        mstrTCPError = "TCP ShutDown Error";
        return false;
    } catch (...) {
        mstrTCPError = platform::trappedErrorText("clsTCP, ReadShutdown Error: ");
        return false;
    }
}

bool clsTCP::PollDev() { return ReadComm(0); }

void clsTCP::WaitTimeTCP(int16_t iTime) {
    try {
        platform::dispatcher().waitFor(iTime, nullptr);
    } catch (...) {
        mstrTCPError = platform::trappedErrorText("TCP WaitTimeTCP Error: ");
    }
}
