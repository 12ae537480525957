#pragma once
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dispatcher.h"
#include "platform/tcp_socket.h"
#include "ports/tcp_reader.h"
#include "ports/threaded_port.h"

// A printer reached over TCP/IPv4, as a client ("127.0.0.1, 9100": address, comma, blank, four
// port digits) or as a server ("SERVER, " in front of the same form: bind, listen, and let the
// printer connect). Receiving is done by the reader ReadTH, whose blocks are collected into the
// receive text that GetReadData hands out.
//
// Nothing here holds the main thread: a connect waits at most kConnectWaitMs and a send that the
// printer does not take waits at most kSendStallMs, both while the window system goes on being
// served. A printer that does not answer in time gives "TCP Connect Error: 10060" or
// "TCP Write Socket Error10060". A link the printer closed or reset is lost: the read cycle
// under way ends with the reason, and every write fails with it until the port is opened again.
// A client's link that is lost while no read cycle runs is found at once by the reader's watch
// and handed out by TakeLinkDrop, so that it is shown when it happens.
class clsTCP : public ThreadedPort {
public:
    clsTCP();
    ~clsTCP() override;

    // Text of the last failure; LastError returns it.
    std::string& mstrTCPError = lastError_;

    bool OpenComm(const std::string& CommDeviceName) override;
    bool OpenCommS(const std::string& CommDeviceName);
    bool OpenCommC(const std::string& CommDeviceName);
    bool CloseComm() override;
    bool WriteComm(const std::string& sLine) override;
    bool WaitWriteComplete() { return writeComplete_; }
    bool ReadComm(int32_t lReadFlg) override;
    bool LinkLost() const override { return !linkLoss_.empty(); }
    std::string TakeLinkDrop() override;
    void ReaderError(const std::string& text) override;
    bool PollDev() override;
    // The receive under way cannot be woken without ending the link: the run ends after the
    // printer's next bytes, and counts afresh from here, so that those bytes do not end a cycle
    // armed meanwhile before its own count has come.
    void CancelRead() override;
    // Waits iTime milliseconds, yielding to the window system meanwhile.
    void WaitTimeTCP(int16_t iTime);

    // Longest wait for a printer to take a connection. The system's own socket interface gives
    // up after about 21 s; a printer on a working network answers within a second, so a
    // switched-off one is reported sooner.
    static constexpr int64_t kConnectWaitMs = 5000;
    // Longest time a send waits while the printer takes no byte of it.
    static constexpr int64_t kSendStallMs = 5000;

private:
    bool startReader() override;
    // Ends the reader and closes the socket; "" or the reason it did not close cleanly.
    std::string release();
    bool openFailed(const std::string& text);
    // Waits, serving the window system, until `ready` answers true, the port is closed or opened
    // again meanwhile, or `limitMs` has passed. True when `ready` ended the wait.
    bool waitOnLink(int64_t limitMs, const std::function<bool()>& ready);
    // Sends every byte of `bytes`; false with the socket error as the last error.
    bool sendBounded(const std::string& bytes);
    // The reader's watch found the idle link closed.
    void linkClosedWhileIdle(const std::string& reason);
    // Whether the printer has closed its side of a client's link, looked at before a write. A
    // look that found it open stands for kLinkLookStands: the writes of one step (a header and
    // its block) look once.
    bool peerClosedLink();
    static constexpr std::chrono::milliseconds kLinkLookStands{1};

    clsTCPRd ReadTH;
    platform::SocketHandle socket_ = platform::kInvalidSocket;
    sockaddr_in address_{};
    uint64_t linkGeneration_ = 0; // moves on whenever the socket is let go of
    bool sending_ = false;        // a send waits for the printer
    std::unique_ptr<platform::ReadinessWatch> linkWait_; // a wait on the link sleeps until it can send
    std::string linkLoss_;        // why the client's link is lost; "" while it works
    std::chrono::steady_clock::time_point linkSeenOpenAt_; // the last look that found it open
    bool dropUnreported_ = false; // the watch found the loss; no write or read has reported it
};
