#pragma once
// pelcor at its console, on a 900 x 600 screen of its own (Qt's remote-framebuffer platform)
// that the test reaches as a user does: clicks, keys and screenshots.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/loopback.h"
#include "tests/support/program_process.h"
#include "tests/support/remote_screen.h"
#include "tests/support/temp_folder.h"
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

class PelcorConsole : public ::testing::Test {
protected:
    // Starts pelcor on the program folder `home` and waits until its console is on the screen.
    void start() {
        const uint16_t port = testsupport::freeLoopbackPort();
        pelcor = std::make_unique<testsupport::ProgramProcess>(
            PELCOR_PATH, "PELCOR_HOME", home.path(), std::vector<std::string>{},
            std::vector<std::string>{"QT_QPA_PLATFORM=vnc:size=900x600:port=" + std::to_string(port)});
        ASSERT_TRUE(pelcor->started());
        screen = std::make_unique<testsupport::RemoteScreen>(port, kWaitMs);
        ASSERT_TRUE(screen->connected()) << pelcor->errorOutput();
        ASSERT_TRUE(testsupport::within(kWaitMs, [&] {
            const std::vector<uint32_t> shot = screen->capture(kWaitMs);
            return !shot.empty() && shot[static_cast<size_t>(kSend.y) * 900 + static_cast<size_t>(kSend.x)] != 0;
        })) << "the console never came up: " << pelcor->errorOutput();
    }

    void click(Spot spot) { screen->click(spot.x, spot.y); }

    // Types a command and its response count into the command view and presses Send. Both boxes
    // keep what was typed, so sending it again takes only Send.
    void sendCommand(const std::string& command, const std::string& count) {
        click(kCommand);
        screen->type(command);
        click(kCount);
        screen->type(count);
        click(kSend);
    }

    testsupport::TempFolder home;
    std::unique_ptr<testsupport::ProgramProcess> pelcor;
    std::unique_ptr<testsupport::RemoteScreen> screen;
};

} // namespace pelcorconsole
