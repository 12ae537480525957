#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/programs/console_screen.h"
#include "tests/sim/model_printer.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/loopback.h"
#include "tests/support/program_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/remote_screen.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kWaitMs = 20000;

const std::string kIdentityQuery("\x1D\x49\x40\x27", 4);
const std::string kVersionQuery("\x1D\x49\x40\xA3", 4);

std::string sourceFile(const std::string& relative) {
    std::ifstream in(std::string(SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool eventually(const std::function<bool()>& done, int ms = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Where the controls are on pelcor's screen: the console fills it, and the read-out window and its
// save-file dialog open at the console's top left corner.
struct Spot {
    int x;
    int y;
};
constexpr Spot kInputConfiguration{183, 243};   // the console's "Input Configuraton"
constexpr Spot kSave{50, 336};                  // the read-out window's Save box
constexpr Spot kPrint{50, 366};                 // its Print box
constexpr Spot kGetConfiguration{300, 322};     // its "Get Configuration"
constexpr Spot kReadOutFrame{180, 380};         // an empty place in its frame: plain window ground,
                                                // where the console shows its white status list
constexpr Spot kFileName{200, 46};              // the save-file dialog's name box
constexpr Spot kFileNameExit{368, 272};         // its Exit

// The real pelcor, offscreen on a screen of its own that the test reaches as a user would, with
// an M420 printer behind a pty standing for COM1 (an XON line) and the demo folder's read-out
// files in its program folder.
class ConfigReadOutProgram : public ::testing::Test {
protected:
    ConfigReadOutProgram() {
        sim::addModelRules(printer, "M420");
        printer.servePty(pty.masterFd());
        folder.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
        folder.write("Startup.ini", "[Communication]\r\nCOM1=115200, XON, ON\r\n");
        folder.write("SUPrinters.ini", "[Printers]\r\nNumButtons=1,M420\r\nM420=1,Commands\r\n"
                                       "Commands=Commands,M420 Commands,commands.ini,,button.bmp\r\n");
        folder.write("button.bmp", pelcorconsole::kButtonPicture);
        folder.write("commands.ini", "[QZTYPE]\r\nQZ=CMD\r\n[Configure]\r\nNumConfig=0\r\n");
        folder.write("M42NVR.ini", sourceFile("demo/M42NVR.ini"));
        folder.write("NVFetch.txt", sourceFile("demo/NVFetch.txt"));
    }
    ~ConfigReadOutProgram() override { printer.stop(); }

    // Starts pelcor with `arguments` and connects to its screen.
    void start(const std::vector<std::string>& arguments = {}) {
        const uint16_t port = testsupport::freeLoopbackPort();
        pelcor = std::make_unique<testsupport::ProgramProcess>(
            PELCOR_PATH, "PELCOR_HOME", folder.path(), arguments,
            std::vector<std::string>{"QT_QPA_PLATFORM=vnc:size=900x600:port=" + std::to_string(port)});
        ASSERT_TRUE(pelcor->started());
        screen = std::make_unique<testsupport::RemoteScreen>(port, kWaitMs);
        ASSERT_TRUE(screen->connected()) << pelcor->errorOutput();
    }

    uint32_t pixel(const std::vector<uint32_t>& shot, Spot spot) const {
        return shot.empty() ? 0 : shot[static_cast<size_t>(spot.y) * 900 + static_cast<size_t>(spot.x)];
    }

    // Waits until the screen at `spot` looks different from `before`.
    bool changesAt(Spot spot, uint32_t before) {
        return eventually([&] { return pixel(screen->capture(kWaitMs), spot) != before; });
    }

    // Waits until the read-out window is on the screen.
    bool readOutShown() {
        return eventually([&] {
            const uint32_t ground = pixel(screen->capture(kWaitMs), kReadOutFrame);
            return ground != 0 && ground != 0xFFFFFF;
        });
    }

    // Clicks `spot` once the screen there has changed from what it showed before `opening`.
    void clickOnceShown(Spot spot, const std::function<void()>& opening) {
        const uint32_t before = pixel(screen->capture(kWaitMs), spot);
        opening();
        ASSERT_TRUE(changesAt(spot, before)) << pelcor->errorOutput();
    }

    testsupport::TempFolder folder;
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    std::unique_ptr<testsupport::ProgramProcess> pelcor;
    std::unique_ptr<testsupport::RemoteScreen> screen;
};

TEST_F(ConfigReadOutProgram, TheButtonChecksThePrinterFetchesItsMemoryAndSavesTheLines) {
    start();
    ASSERT_TRUE(changesAt(kInputConfiguration, 0)) << "the console never came up";
    screen->click(kInputConfiguration.x, kInputConfiguration.y);
    ASSERT_TRUE(readOutShown()) << "the read-out window never came up";
    screen->click(kSave.x, kSave.y);
    clickOnceShown(kFileNameExit, [&] { screen->click(kGetConfiguration.x, kGetConfiguration.y); });
    screen->click(kFileName.x, kFileName.y);
    screen->type("readout");
    screen->click(kFileNameExit.x, kFileNameExit.y);

    const std::string expected = sourceFile("tests/programs/fixtures/m420_configuration.txt");
    const std::string saved = folder.file("readout.txt");
    EXPECT_TRUE(eventually([&] { return testsupport::TempFolder::read(saved) == expected; }))
        << testsupport::TempFolder::read(saved) << pelcor->errorOutput();
    const std::string received = printer.received();
    EXPECT_EQ(received, kIdentityQuery + kVersionQuery + sim::kConfigurationRequest);
    EXPECT_EQ(testsupport::TempFolder::read(folder.file("nvTemp.dat")), sim::configurationImage("M420"));
    EXPECT_FALSE(pelcor->exitWithin(0));
}

TEST_F(ConfigReadOutProgram, ASilentPrinterEndsTheIdentityCheckAtItsTimeOutAndTheNextTryWorks) {
    printer.setSilent(true);
    start();
    ASSERT_TRUE(changesAt(kInputConfiguration, 0)) << "the console never came up";
    screen->click(kInputConfiguration.x, kInputConfiguration.y);
    ASSERT_TRUE(readOutShown()) << "the read-out window never came up";
    screen->click(kGetConfiguration.x, kGetConfiguration.y);
    ASSERT_TRUE(printer.waitForReceived(kIdentityQuery.size(), kWaitMs)) << pelcor->errorOutput();
    // The check waits at most the port's 5 s: an answer after that is unasked data, and the
    // read-out goes no further.
    std::this_thread::sleep_for(std::chrono::milliseconds(7000));
    ASSERT_TRUE(printer.send(sim::identityReply("M420")));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(printer.received(), kIdentityQuery);

    printer.setSilent(false);
    screen->click(kGetConfiguration.x, kGetConfiguration.y);
    const std::string fetch = kIdentityQuery + kVersionQuery + sim::kConfigurationRequest;
    EXPECT_TRUE(printer.waitForReceived(kIdentityQuery.size() + fetch.size(), kWaitMs)) << pelcor->errorOutput();
    EXPECT_EQ(printer.received(), kIdentityQuery + fetch);
    EXPECT_TRUE(eventually([&] {
        return testsupport::TempFolder::read(folder.file("nvTemp.dat")) == sim::configurationImage("M420");
    }));
    EXPECT_FALSE(pelcor->exitWithin(0));
}

TEST_F(ConfigReadOutProgram, AStoredImageSentFromTheCommandLineIsReadOutWithoutAQuestionAndTheRunEnds) {
    folder.write("nvr/stored.ini", "[QZTYPE]\r\nQZ=NVRDIR\r\nQZFILE=m420.dat\r\n" +
                                       sourceFile("demo/M42NVR.ini").substr(
                                           sourceFile("demo/M42NVR.ini").find("[NVRAM]")));
    folder.write("nvr/m420.dat", sim::configurationImage("M420"));
    // The ini file names the read-out's definition file and its image. Nobody is there to press
    // Get Configuration: the image is read out at once, and the run ends with it.
    testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.path(), {"nvr\\stored.ini"});
    ASSERT_TRUE(pelcor.started());
    EXPECT_EQ(pelcor.exitWithin(kWaitMs), 0) << pelcor.errorOutput();
    EXPECT_EQ(pelcor.errorOutput().find("pelcor:"), std::string::npos) << pelcor.errorOutput();
    EXPECT_EQ(testsupport::TempFolder::read(folder.file("nvr/tmpNVRAM.dat")).size(), 512u);
    EXPECT_EQ(printer.received(), "");
}

} // namespace
