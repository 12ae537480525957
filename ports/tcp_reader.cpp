#include "ports/tcp_reader.h"

#include <poll.h>

#include <optional>
#include <utility>

#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "platform/win_error.h"

clsTCPRd::clsTCPRd() : worker_([this] { wake(); }) {}

clsTCPRd::~clsTCPRd() {
    arrival_.reset();
    worker_.stop();
    closeAccepted();
}

void clsTCPRd::wake() {
    // Runs on the main thread while a step blocks on one of these sockets; the port closes its
    // own socket only after the worker has been joined.
    if (socket_ != platform::kInvalidSocket)
        platform::wakeSocket(socket_);
    if (accepted_ != platform::kInvalidSocket)
        platform::wakeSocket(accepted_);
    if (watching_)
        watch_->wake(watchSpell_);
}

bool clsTCPRd::OpenRdThread() {
    try {
        socket_ = platform::kInvalidSocket;
        counts_ = TcpRunCounts{};
        TCPData.clear();
        watchWanted_ = false;
        watching_ = false;
        worker_.start();
        return true;
    } catch (...) {
        errorText_ = platform::trappedErrorText("clsTCPRd, OpenRdThread Error: ");
        return false;
    }
}

bool clsTCPRd::CloseTCPRdThread() {
    try {
        arrival_.reset();
        worker_.stop();
        runActive_ = false;
        watchWanted_ = false;
        watching_ = false;
        closeAccepted();
        return true;
    } catch (...) {
        errorText_ = platform::trappedErrorText("clsTCPRd, CloseRdThread Error: ");
        return false;
    }
}

bool clsTCPRd::StartRead(int32_t lngWaitNumBytes, int32_t lngBlockCount,
                         platform::SocketHandle lSocket, ThreadedReadOwner* objVar) {
    try {
        owner_ = objVar;
        counts_ = TcpRunCounts{lngWaitNumBytes, lngBlockCount, 0};
        socket_ = lSocket;
        serverMode_ = owner_->ServerMode();
        if (runActive_)
            return true; // the accept or receive under way belongs to this run now
        runActive_ = true;
        worker_.schedule([this] { beginRun(); });
        return true;
    } catch (...) {
        errorText_ = platform::trappedErrorText("clsTCPRd, StartRead Error: ");
        runActive_ = false;
        if (owner_)
            owner_->ReadStopped(true);
        return false;
    }
}

bool clsTCPRd::WatchIdleLink(platform::SocketHandle lSocket) {
    socket_ = lSocket;
    serverMode_ = false;
    watchWanted_ = true;
    watchLink();
    return watching_;
}

void clsTCPRd::watchLink() {
    if (!watchWanted_ || watching_ || serverMode_)
        return;
    try {
        using Outcome = platform::PeerCloseWatch::Outcome;
        if (!watch_)
            watch_.emplace();
        platform::PeerCloseWatch* const watch = &*watch_;
        const platform::SocketHandle socket = socket_;
        const uint64_t spell = ++watchSpell_;
        worker_.runForAnswer(
            [watch, socket, spell]() -> std::optional<Outcome> {
                const Outcome outcome = watch->wait(socket, spell);
                if (outcome == Outcome::Woken)
                    return std::nullopt; // a close took over: nothing to tell
                return outcome;
            },
            [this, spell](Outcome outcome) { takeWatchOutcome(spell, outcome); });
        watching_ = true;
    } catch (...) {
        errorText_ = platform::trappedErrorText("clsTCPRd, WatchIdleLink Error: ");
    }
}

void clsTCPRd::takeWatchOutcome(uint64_t spell, platform::PeerCloseWatch::Outcome outcome) {
    if (!watching_ || spell != watchSpell_)
        return; // the watch was ended
    watching_ = false;
    if (runActive_)
        return; // the run's receive finds what the watch saw (a close or a dead socket)
    switch (outcome) {
    case platform::PeerCloseWatch::Outcome::Woken:
        break; // not delivered
    case platform::PeerCloseWatch::Outcome::PeerClosed:
        watchWanted_ = false;
        if (oLinkClosed)
            oLinkClosed(kConnectionClosedText);
        break;
    case platform::PeerCloseWatch::Outcome::Failed:
        watchWanted_ = false;
        break;
    }
}

void clsTCPRd::beginRun() {
    if (serverMode_)
        AcceptConnection();
    else
        ReadTCP();
}

void clsTCPRd::stopWatching() {
    if (!watching_)
        return;
    watch_->wake(watchSpell_);
    watching_ = false;
}

void clsTCPRd::AcceptConnection() {
    // A new run takes a new connection: the printer's previous one is closed first.
    closeAccepted();
    const platform::SocketHandle listener = socket_;
    worker_.run(
        [listener] {
            const platform::SocketHandle fd = platform::acceptConnection(listener);
            return std::pair{fd, platform::lastError()};
        },
        [this](std::pair<platform::SocketHandle, int> accepted) {
            if (accepted.first == platform::kInvalidSocket) {
                endRunWithError(kAcceptErrorText);
                return;
            }
            accepted_ = accepted.first;
            ReadTCP();
        });
}

void clsTCPRd::ReadTCP() {
    try {
        TCPData.clear();
        const int32_t request = tcpRequestSize(counts_);
        if (request == 0) {
            endRun();
            return;
        }
        const platform::SocketHandle from = serverMode_ ? accepted_ : socket_;
        std::string buffer(static_cast<size_t>(request), '\0'); // fresh for every receive
        if (std::exchange(lookAtOnce_, true)) {
            if (const std::optional<int> waiting = platform::receiveWaiting(from, buffer.data(), buffer.size())) {
                // A receive that filled a buffer of more than a byte may have left more behind:
                // the next one looks at once. Otherwise the socket is most likely empty, and the
                // next receive waits for it without a look that would find nothing.
                lookAtOnce_ = *waiting == request && request > 1;
                takeBlock(Received::of(*waiting, std::move(buffer)));
                return;
            }
        }
        // None have come yet: the main thread's own wait tells when they do, or when the link
        // closes or fails.
        arrival_ = platform::dispatcher().whenReady(from, POLLIN, [this] {
            arrival_.reset();
            ReadTCP();
        });
    } catch (...) {
        errorText_ = platform::trappedErrorText("clsTCPRd, ReadTCP Error: ");
        endRun();
    }
}

void clsTCPRd::takeBlock(Received block) {
    if (block.count < 0) {
        endRunWithError(kReceiveErrorText + std::to_string(block.error));
        return;
    }
    if (block.count == 0) {
        endRunWithError(kConnectionClosedText);
        return;
    }
    TCPData = std::move(block.bytes);
    const TcpBlockOutcome outcome =
        applyTcpStopRule(counts_, block.count, owner_->StopRead(), owner_->ReadCount());
    counts_ = outcome.counts;
    if (!outcome.readAgain)
        endRun();
    if (oRead)
        oRead(block.count, TCPData);
    if (outcome.readAgain && runActive_)
        ReadTCP();
}

void clsTCPRd::endRun() {
    runActive_ = false;
    owner_->ReadStopped(true);
    watchLink();
}

void clsTCPRd::endRunWithError(const std::string& text) {
    watchWanted_ = false; // the link is lost: there is nothing left to watch
    stopWatching();
    owner_->ReaderError(text);
    endRun();
}

void clsTCPRd::closeAccepted() {
    if (accepted_ == platform::kInvalidSocket)
        return;
    arrival_.reset();
    platform::dispatcher().descriptorClosing(accepted_);
    platform::closeSocket(accepted_);
    accepted_ = platform::kInvalidSocket;
}
