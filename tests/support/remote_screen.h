#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A user at a program's screen over the remote-framebuffer protocol: a program started with
// QT_QPA_PLATFORM=vnc:size=WxH:port=P draws its windows on a screen of its own and takes mouse
// clicks and keys from whoever is connected to that port. The test connects on 127.0.0.1, clicks,
// types and reads the screen's pixels back.
class RemoteScreen {
public:
    // Connects to 127.0.0.1:`port`, trying again for up to `ms` while nothing listens there yet.
    RemoteScreen(uint16_t port, int ms);
    ~RemoteScreen();
    RemoteScreen(const RemoteScreen&) = delete;
    RemoteScreen& operator=(const RemoteScreen&) = delete;

    bool connected() const { return fd_ >= 0; }
    int width() const { return width_; }
    int height() const { return height_; }

    // A left click at (x, y).
    void click(int x, int y);
    // Printable characters, one key press each.
    void type(const std::string& text);
    // One key press of the key `keysym` names (kDownKey, ...).
    void press(uint32_t keysym);

    static constexpr uint32_t kDownKey = 0xff54;
    static constexpr uint32_t kHomeKey = 0xff50;
    static constexpr uint32_t kEndKey = 0xff57;

    // The whole screen as 0xRRGGBB pixels, row by row; empty when it did not come within `ms`.
    std::vector<uint32_t> capture(int ms);

private:
    bool handshake(int ms);
    bool take(size_t count, int ms, std::string& bytes);
    void send(const std::string& bytes);
    void pointer(uint8_t buttons, int x, int y);

    int fd_ = -1;
    int width_ = 0;
    int height_ = 0;
    std::string pending_; // bytes received but not yet taken
};

} // namespace testsupport
