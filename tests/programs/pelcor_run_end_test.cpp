// How pelcor's auto mode ends a run, run as a user runs it (a file on the command line) against
// the simulated printer: a logo, bitmap or image-bank file ends the program with the status its
// download earned, and a run that stops names on standard error the file and line it stopped on
// and the error that stopped it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>

#include "tests/programs/pelcor_folder.h"

namespace {

// Only catches a program that does not end: a good run takes a second or two.
constexpr int kEndMs = 20000;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Bytes that differ from one to the next, so that a lost or repeated block shows.
std::string fileBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 256) & 0xFF);
    return bytes;
}

// The printer linked to pelcor, on COM1 or over TCP.
class PelcorRunEnd : public ::testing::Test, protected PelcorFolder {
protected:
    // COM1 on a pseudo-terminal.
    void onSerialPort(sim::DownloadSettings settings = {}) {
        printer.enableDownloads(settings);
        serveOnCom1();
    }

    // A TCP client line to a printer on port 9100 of a loopback address of this test's own.
    bool onTcp() {
        const std::string address = "127.0." + std::to_string(::getpid() % 250 + 1) + ".9";
        if (printer.listenTcp(9100, address) != 9100)
            return false;
        home.write("Startup.ini", "[Communication]\r\nTCP=" + address + ", 9100, ON\r\n");
        return true;
    }

    std::optional<int> run(const std::string& argument) { return PelcorFolder::run(argument, kEndMs); }
};

TEST_F(PelcorRunEnd, ALogoOrBitmapDownloadEndsTheRunOnceItIsSent) {
    const std::string data = fileBytes(1000);
    const struct {
        const char* file;
        std::string sent;
    } cases[] = {
        {"logo.lgo", data},
        {"picture.bmp", "\x1B" + data},
    };
    onSerialPort();
    for (const auto& c : cases) {
        home.write(c.file, data);
        const size_t before = printer.received().size();
        EXPECT_EQ(run(c.file), 0) << c.file << ": " << errors;
        EXPECT_EQ(errors, "") << c.file;
        EXPECT_TRUE(printer.waitForReceived(before + c.sent.size(), 2000)) << c.file;
        EXPECT_EQ(printer.received().substr(before), c.sent) << c.file;
    }
}

TEST_F(PelcorRunEnd, ADownloadFileThatCannotBeOpenedIsAFileNotFound) {
    onSerialPort();
    for (const char* file : {"missing.lgo", "missing.ib2"}) {
        EXPECT_EQ(run(file), 2) << file;
        EXPECT_TRUE(contains(errors, "pelcor: ")) << errors;
        EXPECT_TRUE(contains(errors, file)) << errors;
    }
    EXPECT_EQ(printer.received(), "");
}

// How the printer takes an image bank, and how the run ends for it.
struct ImageBankCase {
    const char* name;
    char bankReply;      // to the bank selection 1D 16 b
    char bankStatus;     // after the bank's last byte
    int status;
    const char* reason;  // what standard error says after "pelcor: Port 1 Download File "
};

class PelcorImageBankRun : public PelcorRunEnd, public ::testing::WithParamInterface<ImageBankCase> {};

TEST_P(PelcorImageBankRun, EndsWithTheStatusTheDownloadEarned) {
    const ImageBankCase& c = GetParam();
    const std::string bank = fileBytes(600);
    sim::DownloadSettings settings;
    settings.bankReply = c.bankReply;
    settings.bankSize = bank.size();
    settings.bankStatus = c.bankStatus;
    onSerialPort(settings);
    home.write("bank.ib2", bank);
    EXPECT_EQ(run("bank.ib2"), c.status) << errors;
    if (c.status == 0)
        EXPECT_EQ(errors, "");
    else
        EXPECT_TRUE(contains(errors, std::string("pelcor: Port 1 Download File ") + c.reason)) << errors;
    // A refused selection sends none of the file.
    const sim::DownloadLog log = printer.downloads();
    EXPECT_EQ(log.banks.count(2) != 0 && log.banks.at(2) == bank, c.bankReply == '\x06');
}

INSTANTIATE_TEST_SUITE_P(
    Printers, PelcorImageBankRun,
    ::testing::Values(
        ImageBankCase{"Taken", '\x06', '\x00', 0, ""},
        ImageBankCase{"SelectionAnswered15", '\x15', '\x00', 1, "bank.ib2 Aborted: the printer answered 15"},
        ImageBankCase{"Status01", '\x06', '\x01', 1,
                      "bank.ib2 Aborted: Data error during download - download failed"}),
    [](const ::testing::TestParamInfo<ImageBankCase>& info) { return std::string(info.param.name); });

TEST_F(PelcorRunEnd, ADownloadToASilentPrinterNamesThePortAndTheFileThatTimedOut) {
    // Nobody can cancel the wait for the bank selection's answer: it ends after 25 s.
    onSerialPort();
    printer.setSilent(true);
    home.write("bank.ib2", fileBytes(600));
    EXPECT_EQ(PelcorFolder::run("bank.ib2", 40000), 1) << errors;
    EXPECT_TRUE(contains(errors, "pelcor: Port 1 Download File ")) << errors;
    EXPECT_TRUE(contains(errors, "bank.ib2: Time out")) << errors;
}

// An ini file on the command line, and how the run ends for it.
struct IniRun {
    const char* name;
    const char* ini;    // typed.ini
    const char* image;  // image.dat; nullptr: there is none
    int status;
    const char* reason; // on standard error; "" for none
    const char* port = "ON"; // the state of COM1's line
};

class PelcorIniRun : public PelcorRunEnd, public ::testing::WithParamInterface<IniRun> {};

TEST_P(PelcorIniRun, EndsWithinFiveSeconds) {
    const IniRun& c = GetParam();
    printer.enableDownloads();
    serveOnCom1(c.port);
    home.write("typed.ini", c.ini);
    if (c.image)
        home.write("image.dat", c.image);
    EXPECT_EQ(PelcorFolder::run("typed.ini", 5000), c.status) << errors;
    if (c.status == 0) {
        EXPECT_FALSE(contains(errors, "pelcor:")) << errors;
    } else {
        EXPECT_TRUE(contains(errors, "typed.ini")) << errors;
        EXPECT_TRUE(contains(errors, c.reason)) << errors;
    }
    // A stored image is read out without a word to the printer.
    EXPECT_EQ(printer.received(), "");
}

// Two lines read out of the first two bytes of the image.
const char* const kStoredImageIni = "[QZTYPE]\r\nQZ=NVRDIR\r\nQZFILE=image.dat\r\n[NVRAM]\r\nNumLines=2\r\n"
                                    "NV1=MSG,First\r\nNV2=MSG,Second\r\n";

INSTANTIATE_TEST_SUITE_P(
    Types, PelcorIniRun,
    ::testing::Values(
        IniRun{"Untyped", "[Other]\r\nX=1\r\n", nullptr, 1, "Invalid configuration file"},
        IniRun{"OfAnotherType", "[QZTYPE]\r\nQZ=CMD\r\n", nullptr, 1, "This INI file type not appropriate here"},
        IniRun{"APrinterPanel", "[QZTYPE]\r\nQZ=PTRLOAD\r\n", nullptr, 1, "it loads a printer panel"},
        IniRun{"AReadOutOfThePrinter", "[QZTYPE]\r\nQZ=NVRAM\r\n", nullptr, 1, "waits for Get Configuration"},
        IniRun{"AStoredImageNotNamed", "[QZTYPE]\r\nQZ=NVRDIR\r\n", nullptr, 1, "Error in NVR configuration file"},
        IniRun{"AStoredImageThatIsMissing", kStoredImageIni, nullptr, 1, "nothing was read out of "},
        IniRun{"AnEmptyStoredImage", kStoredImageIni, "", 1, "is empty: nothing read out"},
        IniRun{"AStoredImage", kStoredImageIni, "\x01\x02", 0, ""},
        // An ini file that starts nothing says why, not that the port is off.
        IniRun{"UntypedWithThePortOff", "[Other]\r\nX=1\r\n", nullptr, 1, "Invalid configuration file", "OFF"}),
    [](const ::testing::TestParamInfo<IniRun>& info) { return std::string(info.param.name); });

TEST_F(PelcorRunEnd, AStoppedScriptNamesTheFileAndLineItStoppedOnAndWhy) {
    // job.txt sends 1B 40, runs parts\inner.txt, then would send 1B 41; inner.txt sends 1B 42
    // and then stops on its sixth line.
    const struct {
        const char* innerEnd;
        const char* reason;
    } cases[] = {
        {"[DEL\r\nsoon\r\n", "inner.txt stopped on line 6: Invalid delay value: soon"},
        {"[UTI\r\nLOOP many\r\n", "inner.txt stopped on line 6: ModUtility, ProcessUtilityCommand Error"},
    };
    onSerialPort();
    home.write("job.txt", "[HEX\r\n1B 40\r\n[CON\r\nparts\\inner.txt\r\n[HEX\r\n1B 41\r\n");
    for (const auto& c : cases) {
        home.write("parts/inner.txt", std::string("[HEX\r\n1B 42\r\n'a comment\r\n'and another\r\n") + c.innerEnd);
        const size_t before = printer.received().size();
        EXPECT_EQ(run("job.txt"), 1) << c.innerEnd;
        EXPECT_TRUE(contains(errors, c.reason)) << errors;
        EXPECT_FALSE(contains(errors, "job.txt")) << errors;
        // The outer script went no further than the nested one.
        EXPECT_TRUE(printer.waitForReceived(before + 4, 2000));
        EXPECT_EQ(printer.received().substr(before), "\x1B\x40\x1B\x42");
    }
}

TEST_F(PelcorRunEnd, ALinkThatDropsIsTheReasonTheRunStopped) {
    // The printer resets on 1D FF and drops the link; the script waits three seconds after it.
    ASSERT_TRUE(onTcp());
    home.write("job.txt", "[HEX\r\n1D FF\r\n[DEL\r\n30\r\n[HEX\r\n1B 40\r\n");
    EXPECT_EQ(run("job.txt"), 1);
    EXPECT_TRUE(contains(errors, "job.txt stopped on line 4: TCP connection closed")) << errors;
    EXPECT_FALSE(contains(printer.received(), "\x1B\x40"));
}

TEST_F(PelcorRunEnd, ALinkThatDropsDuringALogoDownloadIsItsReason) {
    // The printer goes away once part of a large logo has come. The logo is far larger than the
    // link's socket buffers can take in while the printer reads nothing more, so the drop is met
    // by a send, however late the printer's thread gets to it.
    ASSERT_TRUE(onTcp());
    home.write("logo.lgo", fileBytes(4 * 1024 * 1024));
    printer.setWriteObserver([this, dropped = false](const sim::WriteRecord&) mutable {
        if (!dropped && printer.received().size() >= 4096) {
            dropped = true;
            printer.dropLink();
        }
    });
    EXPECT_EQ(run("logo.lgo"), 1);
    EXPECT_TRUE(contains(errors, "pelcor: Port 1 Download File ")) << errors;
    EXPECT_TRUE(contains(errors, "logo.lgo: TCP ")) << errors;
    EXPECT_FALSE(contains(errors, "cancel")) << errors;
    EXPECT_FALSE(contains(errors, "reconnect")) << errors;
}

} // namespace
