#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

// How the printer answers the downloads.
struct DownloadSettings {
    uint8_t topSector = 63;     // answer to 1D 01
    char eraseReply = '\x06';   // answer to 1D 0E
    char sectorReply = '\x06';  // answer to 1D 02 s
    char blockReply = '\x06';   // answer to the data of a flash block
    int nakBlock = -1;          // this flash block (counted from 0 over the whole download) is
                                // answered with 15 instead; -1: none
    char bankReply = '\x06';    // answer to 1D 16 b
    size_t bankSize = 256;      // bytes of an image bank (at least 1); its last byte is
    char bankStatus = '\x00';   // answered with this status byte
};

// A flash block as its header announced it.
struct FlashBlock {
    int sector = 0;
    int offset = 0;
    int length = 0;
    bool operator==(const FlashBlock&) const = default;
};

// What the printer took in during downloads.
struct DownloadLog {
    std::vector<std::string> commands;  // each download command, data excluded, in order
    std::vector<FlashBlock> blocks;     // flash blocks in order
    std::map<int, std::string> flash;   // sector -> its 65536 bytes, FF where nothing was written
    std::map<int, std::string> banks;   // image bank -> the bytes it received
    int badBlocks = 0;                  // blocks whose header places them outside their sector
};

// The printer side of the flash and image-bank downloads, fed with the received byte stream.
// A download starts with 1B 5B 7D; from there the printer takes commands and the data they
// announce, so data bytes are never mistaken for commands, until 1D FF (reset) or the end of an
// image bank. A boot download is a raw stream that needs no printer side beyond the write log.
//
//   1D 01              -> the top sector
//   1D 0E              -> erase: the flash becomes FF
//   1D 02 s            -> selects sector s
//   1D 11 o0 o1 l0 l1  -> the next l bytes are written at offset o of the selected sector; then
//                         the block is answered
//   1D 16 b            -> the next bankSize bytes go to bank b; then the status is answered
//
// Not thread-safe: the simulated printer calls it under its lock.
class DownloadProtocol {
public:
    explicit DownloadProtocol(DownloadSettings settings) : settings_(settings) {}

    // Takes received bytes in order, however the stream was cut. Returns the replies to write,
    // and appends to `passOn` the bytes that are no part of a download (1D FF included), for
    // the rule table.
    std::vector<std::string> take(const std::string& bytes, std::string& passOn);

    // A new link: whatever was half received is forgotten; the log stays.
    void restart();

    const DownloadLog& log() const { return log_; }

private:
    enum class Mode { Idle, Commands, BlockData, BankData };

    void takeCommandByte(char byte, std::vector<std::string>& replies, std::string& passOn);
    void command(std::vector<std::string>& replies, std::string& passOn);
    void endBlock(std::vector<std::string>& replies);

    DownloadSettings settings_;
    DownloadLog log_;
    Mode mode_ = Mode::Idle;
    std::string window_;   // the last bytes seen while idle, to find 1B 5B 7D
    std::string command_;  // the command being received
    int sector_ = 0;
    FlashBlock block_;
    size_t left_ = 0;      // data bytes still to come
    int bank_ = 0;
    int blocksDone_ = 0;
};

} // namespace sim
