/*
 * Simulates the printer end of a download as a state machine over mode_. While Idle, take passes
 * every byte on and watches a three-byte window for 1B 5B 7D. In Commands, takeCommandByte builds
 * up command_ and command acts once its length is known. In BlockData and BankData, take copies
 * the announced left_ bytes into the log. This state survives between take calls, so a stream can
 * be cut anywhere. restart clears the mode, the window, the partial command and left_, and keeps
 * the log and blocksDone_.
 */
#include "tests/sim/download_protocol.h"

#include <algorithm>

namespace sim {

namespace {

constexpr size_t kSectorBytes = 65536;
const std::string kEnterDownload("\x1b\x5b\x7d", 3);
const std::string kReset("\x1d\xff", 2);

std::string one(char byte) { return std::string(1, byte); }

} // namespace

void DownloadProtocol::restart() {
    mode_ = Mode::Idle;
    window_.clear();
    command_.clear();
    left_ = 0;
}

std::vector<std::string> DownloadProtocol::take(const std::string& bytes, std::string& passOn) {
    std::vector<std::string> replies;
    size_t at = 0;
    while (at < bytes.size()) {
        switch (mode_) {
        case Mode::Idle: {
            const char byte = bytes[at++];
            passOn += byte;
            window_ += byte;
            if (window_.size() > kEnterDownload.size())
                window_.erase(0, 1);
            if (window_ == kEnterDownload) {
                window_.clear();
                log_.commands.push_back(kEnterDownload);
                mode_ = Mode::Commands;
            }
            break;
        }
        case Mode::Commands:
            takeCommandByte(bytes[at++], replies, passOn);
            break;
        case Mode::BlockData: {
            // Takes at most what this call has left, so a block may span several calls.
            const size_t n = std::min(left_, bytes.size() - at);
            std::string& sector = log_.flash[sector_];
            // A sector is created filled with FF on its first data.
            if (sector.empty())
                sector.assign(kSectorBytes, '\xff');
            // Position inside the sector: for offset 256, length 256 and 100 bytes left, this
            // gives 412.
            const size_t written = static_cast<size_t>(block_.offset + block_.length) - left_;
            // A piece that would run past the end of the sector is consumed but not stored.
            if (written + n <= kSectorBytes)
                sector.replace(written, n, bytes, at, n);
            at += n;
            left_ -= n;
            if (left_ == 0)
                endBlock(replies);
            break;
        }
        case Mode::BankData: {
            const size_t n = std::min(left_, bytes.size() - at);
            log_.banks[bank_].append(bytes, at, n);
            at += n;
            left_ -= n;
            if (left_ == 0) {
                replies.push_back(one(settings_.bankStatus));
                // Goes back to Idle rather than Commands, so later bytes pass on until the next
                // enter sequence.
                mode_ = Mode::Idle;
            }
            break;
        }
        }
    }
    return replies;
}

void DownloadProtocol::takeCommandByte(char byte, std::vector<std::string>& replies,
                                       std::string& passOn) {
    // Only 1D starts a command; any other byte between commands goes to the rules.
    if (command_.empty() && byte != '\x1d') {
        passOn += byte; // not a command of the download
        return;
    }
    command_ += byte;
    // The second byte decides the command's length.
    if (command_.size() >= 2)
        command(replies, passOn);
}

void DownloadProtocol::command(std::vector<std::string>& replies, std::string& passOn) {
    const auto byteAt = [this](size_t i) { return static_cast<unsigned char>(command_[i]); };
    size_t length = 0;
    switch (byteAt(1)) {
    case 0x01:
    case 0x0E:
    case 0xFF:
        length = 2;
        break;
    case 0x02:
    case 0x16:
        length = 3;
        break;
    case 0x11:
        length = 6;
        break;
    default: // unknown: handed on as it came
        passOn += command_;
        command_.clear();
        return;
    }
    // The arguments may arrive in a later take call.
    if (command_.size() < length)
        return;
    log_.commands.push_back(command_);
    switch (byteAt(1)) {
    case 0x01:
        replies.push_back(one(static_cast<char>(settings_.topSector)));
        break;
    case 0x0E:
        // Dropping every sector makes each one read as FF again when it is next written.
        log_.flash.clear();
        replies.push_back(one(settings_.eraseReply));
        break;
    case 0xFF:
        // The reset reaches the rules, and the bytes after it are handled as idle.
        passOn += kReset;
        mode_ = Mode::Idle;
        break;
    case 0x02:
        sector_ = byteAt(2);
        replies.push_back(one(settings_.sectorReply));
        break;
    case 0x16:
        bank_ = byteAt(2);
        log_.banks[bank_].clear();
        replies.push_back(one(settings_.bankReply));
        // Data follows only when the bank is accepted. After a refusal, the next bytes are read as
        // commands, so any byte other than 1D passes on.
        if (settings_.bankReply == '\x06') {
            left_ = settings_.bankSize;
            mode_ = Mode::BankData;
        }
        break;
    case 0x11:
        // Offset and length are little-endian: 00 01 00 01 gives offset 256 and length 256.
        block_ = FlashBlock{sector_, byteAt(2) | byteAt(3) << 8, byteAt(4) | byteAt(5) << 8};
        if (static_cast<size_t>(block_.offset + block_.length) > kSectorBytes)
            ++log_.badBlocks;
        left_ = static_cast<size_t>(block_.length);
        if (left_ > 0)
            mode_ = Mode::BlockData;
        else
            endBlock(replies);
        break;
    }
    command_.clear();
}

void DownloadProtocol::endBlock(std::vector<std::string>& replies) {
    log_.blocks.push_back(block_);
    // blocksDone_ is not reset by restart, so nakBlock 1 answers the second block of the whole run
    // with 15.
    replies.push_back(one(blocksDone_ == settings_.nakBlock ? '\x15' : settings_.blockReply));
    ++blocksDone_;
    mode_ = Mode::Commands;
}

} // namespace sim
