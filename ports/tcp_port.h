#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <string>

#include "platform/tcp_socket.h"
#include "ports/port_interface.h"
#include "ports/tcp_reader.h"

// A printer reached over TCP/IPv4, as a client ("127.0.0.1, 9100": address, comma, blank, four
// port digits) or as a server ("SERVER, " in front of the same form: bind, listen, and let the
// printer connect). Writes are blocking sends on the main thread; receiving is done by the reader
// ReadTH, whose blocks are collected into the receive text that GetReadData hands out.
class clsTCP : public PortInterface, private TcpReadOwner {
public:
    clsTCP();
    ~clsTCP() override;

    // Text of the last failure; LastError returns it.
    std::string mstrTCPError;

    bool OpenComm(const std::string& CommDeviceName) override;
    bool OpenCommS(const std::string& CommDeviceName);
    bool OpenCommC(const std::string& CommDeviceName);
    bool CloseComm() override;
    bool WriteComm(const std::string& sLine) override;
    bool WriteIsComplete() override { return writeComplete_; }
    bool WaitWriteComplete() { return writeComplete_; }
    bool ReadComm(int32_t lReadFlg) override;
    bool ReadIsComplete() override { return total_ >= readCount_; }
    bool BlockIsComplete() override { return blockFlag_; }
    std::string GetReadData() override;
    bool ReadShutdown(int32_t lType) override;
    bool ServerMode() const override { return serverMode_; }
    bool ReadStopped() override { return readStopped_; }
    void ReadStopped(bool value) override { readStopped_ = value; }
    int32_t StopRead() const override { return stopRead_; }
    void StopRead(int32_t code) override { stopRead_ = code; }
    bool DataAvailable() override { return blockFlag_; }
    int32_t ReadCount() const override { return readCount_; }
    void ReadCount(int32_t count) override { readCount_ = count; }
    int32_t BlockCount() const override { return blockCount_; }
    void BlockCount(int32_t count) override {
        blockCount_ = count;
        total_ = 0;
    }
    std::string LastError() const override { return mstrTCPError; }
    bool PollDev() override;
    // Waits iTime milliseconds, yielding to the window system meanwhile.
    void WaitTimeTCP(int16_t iTime);

    // How long ReadShutdown waits for the reader to stop.
    static constexpr int64_t kShutdownWaitMs = 3000;

private:
    void ReadTH_oRead(int32_t NumRcvd, const std::string& TCPData);
    void ReaderError(const std::string& text) override { mstrTCPError = text; }
    // Ends the reader and closes the socket; "" or the reason it did not close cleanly.
    std::string release();
    bool openFailed(const std::string& text);

    clsTCPRd ReadTH;
    platform::SocketHandle socket_ = platform::kInvalidSocket;
    sockaddr_in address_{};
    int32_t readCount_ = 0;
    int32_t blockCount_ = 0;
    int32_t total_ = 0;
    int32_t stopRead_ = 0;
    bool readStopped_ = false;
    bool writeComplete_ = false;
    bool blockFlag_ = false;
    bool serverMode_ = false;
    std::string receiveText_;
};
