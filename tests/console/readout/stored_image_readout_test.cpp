#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/readout/config_list_writer.h"
#include "script/engine_pass.h"
#include "tests/console/readout/readout_fixture.h"
#include "tests/support/shown_lines.h"

using namespace std::string_literals;

namespace {

// 256 data bytes: "Receipt1" at 0, 02 at 8, 34 12 at 10, 01 A0 FF at 12, 05 at 20.
std::string dataBlock() {
    std::string data(256, '\0');
    data.replace(0, 8, "Receipt1");
    data[8] = '\x02';
    data.replace(10, 2, "\x34\x12");
    data.replace(12, 3, "\x01\xA0\xFF");
    data[20] = '\x05';
    return data;
}

// As the printer sends it: a 3-byte header, the block and two closing bytes.
std::string receivedImage() { return "\x11\x22\x33" + dataBlock() + "\xEE\xEE"; }

const std::vector<std::string> kDefinitionLines = {
    "MSG,Printer configuration",
    "TEXT,Serial number,0,=8",
    "NUMB,[baud,8,=1",
    "COND=,Baud rate,[baud,=1,9600",
    "COND=,Baud rate,[baud,=2,115200",
    "NUMB,Lines printed,10,=2",
    "HEX,Options,12,=3",
    "FORMAT,1B 21 00",
    "DIV,Half of byte 20,20,=2",
    "VALUE,Past the image,256",
};

const std::vector<std::string> kOutputLines = {
    "Printer configuration",
    "  Serial number              Receipt1",
    "  Baud rate                  115200",
    "  Lines printed              4660",
    "  Options                    01 A0 FF ",
    "  Half of byte 20            2",
    "  Past the image             0",
};

const char* const kPastImageError = "frmConfigIn, ConvToNum Error: 9 Subscript out of range";

// A read-out opened from a definition file of type NVRDIR, whose QZFILE names a stored image.
class StoredImageReadOut : public ReadOutTest {
protected:
    StoredImageReadOut() {
        port = addPort(1);
        imageFile = home.write("image.dat", receivedImage());
    }

    void openWith(const std::string& numLines, const std::vector<std::string>& lines) {
        openReadOut(writeDefinitionFile("stored.ini", "NVRDIR", "image.dat", numLines, lines),
                    imageFile);
    }

    std::shared_ptr<testsupport::FakePort> port;
    std::string imageFile;
};

TEST_F(StoredImageReadOut, InterpretsTheStoredImageWithoutAWordToThePrinter) {
    openWith("10", kDefinitionLines);
    window.items = {"left from before"};
    readOut.btnConfiguration_Click();

    std::vector<std::string> expected = kOutputLines;
    expected.insert(expected.end() - 1, kPastImageError);
    EXPECT_EQ(window.items, expected);
    EXPECT_TRUE(port->writes.empty());
    EXPECT_EQ(window.saveDialogs, 0);
    EXPECT_EQ(testsupport::TempFolder::read(home.file("tmpNVRAM.dat")), dataBlock());
    EXPECT_EQ(testsupport::TempFolder::read(imageFile), receivedImage());
    EXPECT_TRUE(console.list.items.empty());
}

TEST_F(StoredImageReadOut, SaveAppendsToTheChosenFileAndPrintSendsEveryLine) {
    openWith("10", kDefinitionLines);
    const std::string report = home.write("report.txt", "Earlier read-out\r\n");
    window.save = window.print = true;
    window.onSaveDialog = [&] {
        EXPECT_FALSE(EngineFree()); // the modal dialog holds the engine
        ConfigSaveFile = report;
    };
    readOut.btnConfiguration_Click();

    EXPECT_EQ(window.saveDialogs, 1);
    std::string saved = "Earlier read-out\r\n";
    std::vector<std::string> printed;
    for (const std::string& line : kOutputLines) {
        saved += line + "\r\n";
        printed.push_back(line + "\n");
    }
    printed.insert(printed.begin() + 5, "\x1b\x21\x00"s);
    EXPECT_EQ(testsupport::TempFolder::read(report), saved);
    EXPECT_EQ(port->writes, printed);
}

TEST_F(StoredImageReadOut, DefinitionFileGapsStopTheLinesWithTheirMessage) {
    struct Case {
        std::string numLines;
        std::vector<std::string> lines;
        std::vector<std::string> items;
        const char* what;
    };
    const Case cases[] = {
        {"", {"MSG,Never"}, {"Configuration File Error"}, "NumLines missing"},
        {"1000", {"MSG,Never"}, {"Configuration File Error"}, "NumLines of four characters"},
        {"0", {"MSG,Never"}, {}, "no lines"},
        {"-2", {"MSG,Never"}, {}, "a negative count"},
        {"3", {"MSG,One", "MSG,Two"}, {"One", "Two", "Error in print configuration file"},
         "NV3 missing"},
        {"3", {"MSG,One", "NOP,", "MSG,Never"}, {"One", "Error in print configuration file"},
         "a line of four characters"},
        {"2", {"MSG,One", "MSG,Two", "MSG,Not counted"}, {"One", "Two"}, "lines beyond NumLines"},
    };
    for (const Case& c : cases) {
        openWith(c.numLines, c.lines);
        readOut.btnConfiguration_Click();
        EXPECT_EQ(window.items, c.items) << c.what;
    }
}

TEST_F(StoredImageReadOut, LinesBeforeAMissingLineStaySaved) {
    openWith("3", {"MSG,One", "MSG,Two"});
    window.save = true;
    ConfigSaveFile = home.file("report.txt");
    readOut.btnConfiguration_Click();
    EXPECT_EQ(testsupport::TempFolder::read(home.file("report.txt")), "One\r\nTwo\r\n");

    // The save file is closed again: a second read-out appends to it.
    readOut.btnConfiguration_Click();
    EXPECT_EQ(testsupport::TempFolder::read(home.file("report.txt")),
              "One\r\nTwo\r\nOne\r\nTwo\r\n");
}

TEST_F(StoredImageReadOut, ImagesOfOtherLengthsAndTheNormalisedFileItselfAreTakenAsTheyAre) {
    std::string plain(300, '\0');
    plain[299] = ',';
    const std::vector<std::string> lines = {"VALUE,Byte 299,299", "TEXT,First,0,=0"};
    const std::vector<std::string> items = {"  Byte 299                   44",
                                            "  First                      "};

    openReadOut(writeDefinitionFile("stored.ini", "NVRDIR", "plain.dat", "2", lines),
                home.write("plain.dat", plain));
    readOut.btnConfiguration_Click();
    EXPECT_EQ(window.items, items);
    EXPECT_EQ(testsupport::TempFolder::read(home.file("tmpNVRAM.dat")), plain);

    // An image stored under the normalised file's own name is read, not rewritten.
    const std::string own = home.write("tmpNVRAM.dat", plain);
    openReadOut(writeDefinitionFile("stored.ini", "NVRDIR", "tmpNVRAM.dat", "2", lines),
                home.path() + "/./tmpNVRAM.dat");
    readOut.btnConfiguration_Click();
    EXPECT_EQ(window.items, items);
    EXPECT_EQ(testsupport::TempFolder::read(own), plain);
}

TEST_F(StoredImageReadOut, RefusalsAndFileErrorsEndTheReadOutWithTheirMessage) {
    openWith("10", kDefinitionLines);
    ConfigQzFile = home.file("missing.dat");
    readOut.btnConfiguration_Click();
    EXPECT_EQ(window.items, testsupport::shownPieces({"Can't find " + home.file("missing.dat")}, kConfigPieceLength));

    openWith("10", kDefinitionLines);
    ConfigDefFile = "stored.ini";
    readOut.btnConfiguration_Click();
    EXPECT_EQ(window.items, std::vector<std::string>{"Invalid file specification - stored.ini"});

    // Save ticked but the dialog closed without a name: the save file does not open.
    openWith("10", kDefinitionLines);
    window.save = true;
    readOut.btnConfiguration_Click();
    ASSERT_EQ(window.items.size(), 1u);
    EXPECT_TRUE(window.items[0].starts_with("Open File Error: ")) << window.items[0];
    window.save = false;

    PortCfg(1) = "COM1, 115200, DTR, OFF";
    readOut.btnConfiguration_Click();
    EXPECT_EQ(window.items, std::vector<std::string>{"Port  1 is Off"});

    ConfigPort = 0;
    readOut.btnConfiguration_Click();
    EXPECT_EQ(window.items, std::vector<std::string>{"No Active Ports"});
    EXPECT_TRUE(port->writes.empty());
}

// Each read-out lists only its own lines, whether the button starts it or an ini file on the
// command line does, and whether it lists the image or only why it could not.
TEST_F(StoredImageReadOut, EveryReadOutStartsFromAnEmptyList) {
    std::vector<std::string> listing = kOutputLines;
    listing.insert(listing.end() - 1, kPastImageError);
    const struct {
        const char* name;
        bool fromTheCommandLine;
        const char* portLine;
        std::vector<std::string> items;
    } cases[] = {
        {"button", false, "COM1, 115200, DTR, ON", listing},
        {"button, port off", false, "COM1, 115200, DTR, OFF", {"Port  1 is Off"}},
        {"command line", true, "COM1, 115200, DTR, ON", listing},
        {"command line, port off", true, "COM1, 115200, DTR, OFF", {"Port  1 is Off"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openWith("10", kDefinitionLines);
        PortCfg(1) = c.portLine;
        // What an earlier read-out listed.
        window.items = {"Earlier read-out", "  Serial number              Receipt0"};
        if (c.fromTheCommandLine)
            readOut.ReadStoredImage();
        else
            readOut.btnConfiguration_Click();
        EXPECT_EQ(window.items, c.items);
    }
}

// A window whose list takes 10 ms for each row it is given, as a slow list would.
class SlowReadOutWindow : public FakeReadOutWindow {
public:
    explicit SlowReadOutWindow(testsupport::FakeClock& clock) : clock_(clock) {}
    void AddStatusItem(const std::string& item) override {
        clock_.advance(10);
        FakeReadOutWindow::AddStatusItem(item);
    }

private:
    testsupport::FakeClock& clock_;
};

TEST_F(StoredImageReadOut, ALongListingLetsTheWindowSystemInNowAndThen) {
    std::vector<std::string> lines;
    std::vector<std::string> items;
    for (int n = 1; n <= 40; ++n) {
        lines.push_back("MSG,Setting " + std::to_string(n));
        items.push_back("Setting " + std::to_string(n));
    }
    openWith("40", lines);
    SlowReadOutWindow slow(time.clock);
    shownWindow = &slow;

    // Work that comes in for the main thread notes how far the list has got each time it runs.
    std::vector<size_t> listedWhenRun;
    std::function<void()> note = [&] {
        listedWhenRun.push_back(slow.items.size());
        platform::dispatcher().post(note);
    };
    platform::dispatcher().post(note);
    readOut.btnConfiguration_Click();

    EXPECT_EQ(slow.items, items);
    // 400 ms of listing: the queue ran several times on the way, the first time long before the
    // list was done.
    ASSERT_GE(listedWhenRun.size(), 4u);
    EXPECT_LT(listedWhenRun.front(), items.size() / 2);
    EXPECT_TRUE(std::is_sorted(listedWhenRun.begin(), listedWhenRun.end()));

    // A press of the button while the list is shown is let go: the listing is not begun again
    // inside itself.
    slow.items.clear();
    bool pressed = false;
    platform::dispatcher().post([&] {
        pressed = true;
        readOut.btnConfiguration_Click();
    });
    readOut.btnConfiguration_Click();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(slow.items, items);

    // A listing that takes no time at all runs through without a yield.
    shownWindow = &window;
    listedWhenRun.clear();
    readOut.btnConfiguration_Click();
    EXPECT_EQ(window.items, items);
    EXPECT_TRUE(listedWhenRun.empty());
}

} // namespace
