/*
 * Acts as a remote-framebuffer (RFB) client over a loopback TCP socket. The constructor retries
 * the connection until a deadline. The handshake then agrees a version, chooses no security, reads
 * the screen size and asks for raw 32-bit true-colour pixels. Input methods write pointer and key
 * event messages. capture asks for the whole screen and paints each raw rectangle into a
 * width-by-height vector. Every read goes through take, which buffers arrivals in pending_ so a
 * short read loses nothing.
 */
#include "tests/support/remote_screen.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/loopback.h"

namespace testsupport {

namespace {

// Big-endian encoders, since the protocol sends numbers most significant byte first; u16(0x1234)
// gives the bytes 0x12 0x34.
std::string u8(unsigned value) { return std::string(1, static_cast<char>(value & 0xFF)); }
std::string u16(unsigned value) { return u8(value >> 8) + u8(value); }
std::string u32(uint32_t value) { return u16(value >> 16) + u16(value & 0xFFFF); }

// Decodes `length` big-endian bytes starting at `at`, so the bytes 0x01 0x00 give 256. The caller
// must have at least at + length bytes.
uint32_t number(const std::string& bytes, size_t at, size_t length) {
    uint32_t value = 0;
    for (size_t i = 0; i < length; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// kNoSecurity is the "None" security type. The next five are client message types, and the last
// four are server message types.
constexpr unsigned kNoSecurity = 1;
constexpr unsigned kSetPixelFormat = 0;
constexpr unsigned kSetEncodings = 2;
constexpr unsigned kUpdateRequest = 3;
constexpr unsigned kKeyEvent = 4;
constexpr unsigned kPointerEvent = 5;
constexpr unsigned kFramebufferUpdate = 0;
constexpr unsigned kColourMap = 1;
constexpr unsigned kBell = 2;
constexpr unsigned kCutText = 3;

} // namespace

RemoteScreen::RemoteScreen(uint16_t port, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A negative descriptor means nothing listens yet; it tries again every 50 ms until the
    // deadline.
    while (fd_ < 0 && std::chrono::steady_clock::now() < deadline) {
        fd_ = connectLoopback(port);
        if (fd_ < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A failed handshake closes the socket, so connected() reports false.
    if (fd_ >= 0 && !handshake(ms)) {
        ::close(fd_);
        fd_ = -1;
    }
}

RemoteScreen::~RemoteScreen() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Asks readFor only for the bytes still missing. Bytes that arrive short of `count` stay in
// pending_ for the next call, and false is returned.
bool RemoteScreen::take(size_t count, int ms, std::string& bytes) {
    if (pending_.size() < count)
        pending_ += readFor(fd_, ms, count - pending_.size());
    if (pending_.size() < count)
        return false;
    bytes = pending_.substr(0, count);
    pending_.erase(0, count);
    return true;
}

void RemoteScreen::send(const std::string& bytes) {
    if (fd_ >= 0)
        writeAll(fd_, bytes);
}

bool RemoteScreen::handshake(int ms) {
    std::string bytes;
    // The server's version line is 12 bytes. Comparing it as text answers 3.8 for "RFB 003.008"
    // and above, and 3.3 for anything lower.
    if (!take(12, ms, bytes) || bytes.rfind("RFB 003.", 0) != 0)
        return false;
    const bool version8 = bytes >= "RFB 003.008";
    send(version8 ? "RFB 003.008\n" : "RFB 003.003\n");
    // In 3.8 the server lists its types after a count byte, and the result is 4 bytes with 0
    // meaning success. In 3.3 the server names its one type itself as 4 bytes.
    if (version8) {
        std::string count;
        std::string types;
        if (!take(1, ms, count) || count[0] == 0 || !take(static_cast<uint8_t>(count[0]), ms, types) ||
            types.find(static_cast<char>(kNoSecurity)) == std::string::npos)
            return false;
        send(u8(kNoSecurity));
        if (!take(4, ms, bytes) || number(bytes, 0, 4) != 0)
            return false;
    } else if (!take(4, ms, bytes) || number(bytes, 0, 4) != kNoSecurity) {
        return false;
    }
    send(u8(1)); // shared
    std::string init;
    if (!take(24, ms, init))
        return false;
    // ServerInit is 24 bytes: width, height, a 16-byte pixel format, then the name length. The
    // name's bytes are read and dropped.
    width_ = static_cast<int>(number(init, 0, 2));
    height_ = static_cast<int>(number(init, 2, 2));
    std::string name;
    if (!take(number(init, 20, 4), ms, name))
        return false;
    // 32 bits a pixel, true colour, red in bits 16 to 23, green 8 to 15, blue 0 to 7, raw only.
    send(u8(kSetPixelFormat) + std::string(3, '\0') + u8(32) + u8(24) + u8(0) + u8(1) + u16(255) +
         u16(255) + u16(255) + u8(16) + u8(8) + u8(0) + std::string(3, '\0'));
    // SetEncodings with a single entry, encoding 0 (raw), so every rectangle capture reads is raw.
    send(u8(kSetEncodings) + u8(0) + u16(1) + u32(0));
    return true;
}

void RemoteScreen::pointer(uint8_t buttons, int x, int y) {
    send(u8(kPointerEvent) + u8(buttons) + u16(static_cast<unsigned>(x)) + u16(static_cast<unsigned>(y)));
}

// Moves with no button, presses button mask bit 0 (the left button), then releases it.
void RemoteScreen::click(int x, int y) {
    pointer(0, x, y);
    pointer(1, x, y);
    pointer(0, x, y);
}

// Each character's byte value is sent as the keysym; for printable ASCII, this matches its keysym.
void RemoteScreen::type(const std::string& text) {
    for (const char c : text)
        press(static_cast<uint8_t>(c));
}

// Down flag 1, then 0; two padding bytes; then the keysym.
void RemoteScreen::press(uint32_t keysym) {
    send(u8(kKeyEvent) + u8(1) + u16(0) + u32(keysym));
    send(u8(kKeyEvent) + u8(0) + u16(0) + u32(keysym));
}

std::vector<uint32_t> RemoteScreen::capture(int ms) {
    if (fd_ < 0)
        return {};
    // A non-incremental request for the whole screen, so the server sends all of it, not only
    // changes.
    send(u8(kUpdateRequest) + u8(0) + u16(0) + u16(0) + u16(static_cast<unsigned>(width_)) +
         u16(static_cast<unsigned>(height_)));
    // Pixels no rectangle covers stay 0.
    std::vector<uint32_t> screen(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    std::string bytes;
    for (;;) {
        if (!take(1, ms, bytes))
            return {};
        const unsigned type = static_cast<uint8_t>(bytes[0]);
        // Bell, cut-text and colour-map messages may come before the update; their bodies are read
        // and dropped. For example, a colour map of 2 colours carries 12 colour bytes after its
        // 5-byte header.
        if (type == kBell)
            continue;
        if (type == kCutText) {
            if (!take(7, ms, bytes) || !take(number(bytes, 3, 4), ms, bytes))
                return {};
            continue;
        }
        if (type == kColourMap) {
            if (!take(5, ms, bytes) || !take(number(bytes, 3, 2) * 6, ms, bytes))
                return {};
            continue;
        }
        // Any other message type gives an empty result.
        if (type != kFramebufferUpdate || !take(3, ms, bytes))
            return {};
        const uint32_t rectangles = number(bytes, 1, 2);
        for (uint32_t r = 0; r < rectangles; ++r) {
            std::string header;
            // Each rectangle header holds x, y, width, height and a 4-byte encoding, which must be
            // 0 (raw).
            if (!take(12, ms, header) || number(header, 8, 4) != 0)
                return {};
            const uint32_t x = number(header, 0, 2);
            const uint32_t y = number(header, 2, 2);
            const uint32_t w = number(header, 4, 2);
            const uint32_t h = number(header, 6, 2);
            std::string pixels;
            if (!take(size_t{w} * h * 4, ms, pixels))
                return {};
            for (uint32_t row = 0; row < h; ++row)
                for (uint32_t column = 0; column < w; ++column) {
                    const size_t at = (size_t{row} * w + column) * 4;
                    // Pixels arrive little-endian, as the format asked: byte 0 is blue, 1 green, 2
                    // red. So the bytes 0x11 0x22 0x33 give 0x332211.
                    const uint32_t pixel = static_cast<uint8_t>(pixels[at]) |
                                           static_cast<uint8_t>(pixels[at + 1]) << 8 |
                                           static_cast<uint8_t>(pixels[at + 2]) << 16;
                    // Parts of a rectangle outside the screen are dropped.
                    if (y + row < static_cast<uint32_t>(height_) && x + column < static_cast<uint32_t>(width_))
                        screen[size_t{y + row} * static_cast<size_t>(width_) + x + column] = pixel;
                }
        }
        // Returns after the first framebuffer update, even one covering only part of the screen.
        return screen;
    }
}

} // namespace testsupport
