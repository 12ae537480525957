#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/sim/download_protocol.h"
#include "tests/sim/link_io.h"
#include "tests/sim/rule_table.h"

namespace sim {

// One read the printer got: its bytes and when, in steady-clock milliseconds.
struct WriteRecord {
    std::string bytes;
    int64_t atMs = 0;
};

// A printer on the far side of a pty or a loopback TCP link. It answers requests from a rule
// table, answers 1D 04 01 (force stop) with a short reply, drops a TCP link on 1D FF (reset),
// runs the printer side of the downloads when asked to, and records every read with its
// boundaries and time. Every link runs on a thread of its own; all members may be called from
// any thread.
class SimPrinter {
public:
    // The force-stop reply until setForceStopReply() changes it: one ACK byte.
    static constexpr char kDefaultForceStopReply = '\x06';

    SimPrinter();
    ~SimPrinter(); // stops every thread and closes every link
    SimPrinter(const SimPrinter&) = delete;
    SimPrinter& operator=(const SimPrinter&) = delete;

    // When the bytes received on a link since its last match contain `request`, write `reply`,
    // split into writes of the given chunk sizes with `gapMs` between them (empty: one write).
    // A rule for a request that already has one replaces it, 1D 04 01 and 1D FF included.
    void addRule(const std::string& request, const std::string& reply,
                 std::vector<size_t> chunks = {}, int gapMs = 5);
    // From now on every rule's reply without chunk sizes of its own goes out in writes of
    // `size` bytes with `gapMs` between them, as from a printer with a small send buffer; the
    // last write holds what is left. A size of 0 sends such replies in one write again.
    void setReplyPieces(size_t size, int gapMs);
    // A silent printer answers nothing (rules and force stop) but still drops on 1D FF;
    // requests that come while it is silent are used up, not answered later.
    void setSilent(bool silent);
    void setForceStopReply(std::string reply);
    // Runs the printer side of the flash and image-bank downloads (see DownloadProtocol): from
    // 1B 5B 7D on, download commands are answered as `settings` say and the data they announce
    // is taken in without being matched against the rules. Calling it again starts afresh.
    void enableDownloads(DownloadSettings settings = {});
    // What the downloads wrote into the flash and the image banks.
    DownloadLog downloads() const;

    // Works the master side of a pty (the caller keeps and closes it). A pty cannot be dropped:
    // a reset or dropLink() is only counted in drops(). The descriptor is non-blocking while
    // it is served.
    void servePty(int masterFd);
    // Listens on 127.0.0.1 (`port` 0: a port the system picks) and serves one connection at a
    // time; after a drop or when the peer closes it accepts again. Returns the port, 0 when it
    // cannot listen. `address` may name another loopback address (127.x.y.z), so that runs at
    // the same moment can each listen on the same fixed port.
    uint16_t listenTcp(uint16_t port = 0, const std::string& address = "127.0.0.1");
    // As listenTcp() on a free port of four digits, the form a port line keeps; 0 when none.
    uint16_t listenTcpOnFourDigitPort();
    // Connects to a server on 127.0.0.1, retrying until it is accepted or `timeoutMs` has
    // passed; true once connected. After a drop the connection is closed; see setReconnect().
    bool connectTcp(uint16_t port, int timeoutMs = 3000);
    // As connectTcp() without waiting, for a test whose server only listens after this call.
    void startConnectTcp(uint16_t port, int timeoutMs = 3000);
    // With listen-once on, a server stops listening when its connection ends (a drop, or the
    // peer closed it): the printer is gone, and a connection to its port is refused.
    void setListenOnce(bool once);
    // With reconnect on, a client whose connection ends (a drop, or the server closed it)
    // connects again, retrying for up to its time-out, as a printer does after a reset.
    void setReconnect(bool reconnect);

    // Unsolicited bytes to the current peer (the link that came up last and is still up);
    // false when no link is there to take them.
    bool send(const std::string& bytes);
    // Closes the current TCP connection at once (a server accepts again).
    void dropLink();

    std::vector<WriteRecord> writes() const; // every read, in order, with its boundaries
    std::string received() const;            // all received bytes
    bool waitForReceived(size_t totalBytes, int ms) const;
    int connections() const; // TCP connections accepted or made so far
    bool waitForConnections(int count, int ms) const;
    int drops() const; // resets received and dropLink() calls, on any link

    // Called on the link's thread for every read, after it is recorded.
    void setWriteObserver(std::function<void(const WriteRecord&)> observer);

    // Ends every link and joins every thread; afterwards nothing new starts. Harmless twice.
    void stop();

private:
    struct ConnectOutcome {
        bool done = false;
        bool connected = false;
    };

    void startThread(std::function<void()> body);
    std::shared_ptr<LinkIo> attach(int fd, LinkIo::Kind kind); // makes it current, counts it
    LinkIo::End serve(const std::shared_ptr<LinkIo>& link);
    void onRead(LinkIo& link, std::string& pending, const std::string& bytes);
    void serverLoop(int listenFd);
    void clientLoop(uint16_t port, int timeoutMs, std::shared_ptr<ConnectOutcome> outcome);
    int connectOnce(uint16_t port, int64_t deadlineMs) const;
    bool pauseUnlessStopped(int ms) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    RuleTable rules_;
    std::optional<DownloadProtocol> downloads_;
    bool silent_ = false;
    size_t pieceSize_ = 0;
    int pieceGapMs_ = 0;
    bool reconnect_ = false;
    bool listenOnce_ = false;
    std::vector<WriteRecord> writes_;
    std::string received_;
    int connections_ = 0;
    int drops_ = 0;
    std::shared_ptr<LinkIo> current_;
    std::function<void(const WriteRecord&)> observer_;
    bool stopped_ = false;
    std::vector<std::thread> threads_;
    int stopFd_ = -1; // readable once stop() has begun; every wait watches it
};

} // namespace sim
