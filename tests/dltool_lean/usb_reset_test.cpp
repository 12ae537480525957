/*
 * Calls SendUsbReset directly on the lean fixture and checks the status lines and the fake
 * printer's traffic. A reset opens the port, writes the reset bytes and closes, showing one line
 * per step and leaving no pipe alive. In USB mode with PortBusy set it shows a busy message and
 * opens nothing. In DIRECT and OPOS mode it shows nothing at all. A failed write adds its message
 * before the close line, and a missing printer stops right after the open line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dltool_lean/usb_reset.h"
#include "platform/win_error.h"
#include "tests/dltool_lean/lean_fixture.h"

namespace {

class UsbReset : public leantest::LeanTest {};

TEST_F(UsbReset, SendsTheResetCommandThroughTheUsbModuleShowingEachStep) {
    SendUsbReset();
    EXPECT_EQ(usb.writes(), std::vector<std::string>{"\x1D\xFF"});
    EXPECT_EQ(usb.pipesAlive(), 0);
    EXPECT_EQ(statusLines(),
              (std::vector<std::string>{"Opening USB Port", "Sending Reset to USB Port", "Closing USB Port"}));
}

TEST_F(UsbReset, SendsNothingWhileASendRunsOrOutsideUsbMode) {
    struct Case {
        const char* connectionMode;
        bool busy;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"USB", true, {"Port active, send aborted"}},
        {"DIRECT", false, {}},
        {"OPOS", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connectionMode);
        // The status list is cleared for each case so the message from the busy case does not
        // carry into the silent ones.
        ConnectionMode = c.connectionMode;
        PortBusy = c.busy;
        mainWindow.status.items.clear();
        SendUsbReset();
        EXPECT_EQ(statusLines(), c.shown);
        EXPECT_TRUE(usb.pipesOpened().empty());
    }
}

TEST_F(UsbReset, ShowsWhyTheResetDidNotGoOut) {
    usb.failWrites(platform::kErrorSemTimeout);
    SendUsbReset();
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"Opening USB Port", "Sending Reset to USB Port",
                                                       "Invalid Write 121", "Closing USB Port"}));
    EXPECT_EQ(usb.pipesAlive(), 0);

    testsupport::FakeUsb absent;
    SetUsbModuleBackend(absent.factory());
    mainWindow.status.items.clear();
    SendUsbReset();
    // No close line follows the listing error, since no pipe was opened.
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"Opening USB Port", "EnumDevError: 259"}));
}

} // namespace
