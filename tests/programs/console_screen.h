#pragma once
// pelcor at its console, on a 900 x 600 screen of its own (Qt's remote-framebuffer platform)
// that is reached as a user reaches it: where the controls are, starting the program there and
// clicking, and the picture a printer panel's button shows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/loopback.h"
#include "tests/support/program_process.h"
#include "tests/support/remote_screen.h"
#include "tests/support/within.h"

namespace pelcorconsole {

inline constexpr int kWaitMs = 20000;

// Places on the screen, which the console fills.
struct Spot {
    int x;
    int y;
};
inline constexpr Spot kCommand{282, 84};       // the command view's command box
inline constexpr Spot kCount{460, 84};         // the response count beside it
inline constexpr Spot kSend{595, 222};         // Send
inline constexpr Spot kCancel{710, 222};       // Cancel
inline constexpr Spot kFirstPortLine{700, 79}; // the port list's first line
inline constexpr Spot kLastPortRow{700, 135};  // its fourth and last row
inline constexpr Spot kFirstFile{360, 78};     // the first file of the script view's file list
inline constexpr Spot kSecondFile{360, 97};    // the second file there

// A 2 x 2 bitmap, 24 bits a pixel, for a printer panel's button.
inline const std::string kButtonPicture = std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0"
                                                      "\x01\0\x18\0\0\0\0\0\x10\0\0\0\x13\x0b\0\0\x13\x0b\0\0"
                                                      "\0\0\0\0\0\0\0\0\x80\x80\0\x80\x80\0\0\0\x80\x80\0\x80\x80"
                                                      "\0\0\0", 70);

struct ConsoleOnScreen {
    // Starts pelcor on the program folder `home` and waits until its console is on the screen;
    // false when it does not come within kWaitMs.
    bool start(const std::string& home) {
        const uint16_t port = testsupport::freeLoopbackPort();
        pelcor = std::make_unique<testsupport::ProgramProcess>(
            PELCOR_PATH, "PELCOR_HOME", home, std::vector<std::string>{},
            std::vector<std::string>{"QT_QPA_PLATFORM=vnc:size=900x600:port=" + std::to_string(port)});
        if (!pelcor->started())
            return false;
        screen = std::make_unique<testsupport::RemoteScreen>(port, kWaitMs);
        return screen->connected() && testsupport::within(kWaitMs, [&] {
                   const std::vector<uint32_t> shot = screen->capture(kWaitMs);
                   return !shot.empty() && shot[static_cast<size_t>(kSend.y) * 900 + static_cast<size_t>(kSend.x)] != 0;
               });
    }

    void click(Spot spot) { screen->click(spot.x, spot.y); }

    std::unique_ptr<testsupport::ProgramProcess> pelcor;
    std::unique_ptr<testsupport::RemoteScreen> screen;
};

} // namespace pelcorconsole
