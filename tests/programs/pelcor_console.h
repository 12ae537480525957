#pragma once
// pelcor at its console, on a screen of its own that the test reaches as a user does: clicks,
// keys and screenshots.

#include <gtest/gtest.h>

#include <string>

#include "tests/programs/console_screen.h"
#include "tests/support/temp_folder.h"

namespace pelcorconsole {

// The program folder, in a base of its own so that it outlives the program run in it.
struct ConsoleFolder {
    testsupport::TempFolder home;
};

class PelcorConsole : public ::testing::Test, protected ConsoleFolder, protected ConsoleOnScreen {
protected:
    // Starts pelcor on the program folder `home` and waits until its console is on the screen.
    void start() {
        ASSERT_TRUE(ConsoleOnScreen::start(home.path()))
            << "the console never came up: " << (pelcor ? pelcor->errorOutput() : std::string());
    }

    // Types a command and its response count into the command view and presses Send. Both boxes
    // keep what was typed, so sending it again takes only Send.
    void sendCommand(const std::string& command, const std::string& count) {
        click(kCommand);
        screen->type(command);
        click(kCount);
        screen->type(count);
        click(kSend);
    }
};

} // namespace pelcorconsole
