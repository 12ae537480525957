// pelcor, tarvik and kelvor in an unattended run that cannot go on, run as a user runs them: the
// reason on standard error says in words what stopped the run, and quotes no more than a few
// dozen characters of a long line or value.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/dltool/fixture_text.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/program_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kEndMs = 30000;

enum class Program { Pelcor, Tarvik, Kelvor };

// A value or line of thousands of characters; a reason quotes its first 40 and marks the cut.
const std::string kLongHex = [] {
    std::string line;
    for (int i = 0; i < 5000; ++i)
        line += "1B ";
    return line + "1G";
}();
const std::string kLongNumber(5000, '9');
const std::string kLongDelay = "x" + std::string(5000, '5');

std::string quoted(const std::string& text) { return text.substr(0, 40) + "..."; }

struct ReasonCase {
    const char* name;
    Program program;
    std::vector<std::string> config; // further cfgDlall.txt lines (tarvik, kelvor)
    std::string job;                 // job.txt, the file the run is given; "HOME/" stands for the program folder
    int exit;
    std::string reason;              // standard error after "<program>: ", "HOME/" as above
    std::optional<std::string> received = std::nullopt; // what the printer got, where it matters
};

void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

std::string crlf(const std::vector<std::string>& lines) { return dltest::crlfLines(lines); }

const ReasonCase kCases[] = {
    {"TarvikPrinterClassLineOff", Program::Tarvik, {"USB, PRINTER CLASS, OFF"}, crlf({"[HEX] 1B 40"}), 3,
     "port USB, PRINTER CLASS, OFF: the port is switched off, nothing was sent", ""},
    {"TarvikNativeLineOff", Program::Tarvik, {"USB, NATIVE, OFF"}, crlf({"[HEX] 1B 40"}), 3,
     "port USB, NATIVE, OFF: the port is switched off, nothing was sent", ""},
    {"TarvikReplyCountBelowZero", Program::Tarvik, {}, crlf({"[HEX] 1B 40", "[WAI] RCVT -1 10 04 01"}), 1,
     "command file job.txt failed on line 2: reply count -1 is out of range (0 to 255)"},
    {"TarvikReplyCountAboveAByte", Program::Tarvik, {}, crlf({"[HEX] 1B 40", "[WAI] RCVT 256 10 04 01"}), 1,
     "command file job.txt failed on line 2: reply count 256 is out of range (0 to 255)"},
    // kelvor reaches no printer here: a binary file takes what it would send.
    {"KelvorReplyCountBelowZero", Program::Kelvor, {}, crlf({"[SAV] HOME/build.bin", "[WAI] RCVT -1 10 04 01"}), 1,
     "command file job.txt failed on line 2: reply count -1 is out of range (0 to 255)"},
    {"TarvikLongHexLine", Program::Tarvik, {}, crlf({"[HEX] " + kLongHex}), 1,
     "command file job.txt failed on line 1: Invalid Hex format: " + quoted(kLongHex)},
    {"KelvorLongHexLine", Program::Kelvor, {}, crlf({"[SAV] HOME/build.bin", "[HEX] " + kLongHex}), 1,
     "command file job.txt failed on line 2: Invalid Hex format: " + quoted(kLongHex)},
    {"TarvikLongTimeOut", Program::Tarvik, {}, crlf({"[TIM] " + kLongNumber}), 1,
     "command file job.txt failed on line 1: time-out " + quoted(kLongNumber) + " is out of range (-32768 to 32767)"},
    {"KelvorLongTimeOut", Program::Kelvor, {}, crlf({"[TIM] " + kLongNumber}), 1,
     "command file job.txt failed on line 1: time-out " + quoted(kLongNumber) + " is out of range (-32768 to 32767)"},
    {"PelcorSecondPortOffUnchosen", Program::Pelcor, {}, "[HEX\r\n40\r\n[UTI\r\nCOMM SOFF\r\n", 1,
     "script HOME/job.txt stopped on line 4: COMM SOFF: no second port was chosen (COMM SEC chooses the TCP server "
     "line)"},
    // COMM SEC finds no TCP server line to choose.
    {"PelcorSecondPortOnUnchosen", Program::Pelcor, {}, "[HEX\r\n40\r\n[UTI\r\nCOMM SEC\r\nCOMM SON\r\n", 1,
     "script HOME/job.txt stopped on line 5: COMM SON: no second port was chosen (COMM SEC chooses the TCP server "
     "line)"},
    // COMM SEC finds no TCP server line: what it would redirect has no port to go to.
    {"PelcorSetupForAnUnchosenSecondPort", Program::Pelcor, {}, "[HEX\r\n40\r\n[UTI\r\nCOMM SEC\r\nSETU RHEX\r\n", 1,
     "script HOME/job.txt stopped on line 5: SETU RHEX: no second port was chosen (COMM SEC chooses the TCP server "
     "line)"},
    {"PelcorNestedScriptAFolder", Program::Pelcor, {}, "[HEX\r\n40\r\n[CON\r\nafolder\r\n[HEX\r\n41\r\n", 1,
     "script HOME/job.txt stopped on line 4: script HOME/afolder could not be opened: Is a directory"},
    // The script goes on past a data line it cannot convert, and the run fails for it.
    {"PelcorLongHexLine", Program::Pelcor, {}, "[HEX\r\n40\r\n" + kLongHex + "\r\n41\r\n", 1,
     "script HOME/job.txt failed on line 3: Invalid hex character", "@A"},
    {"PelcorWaitLineThatDoesNotConvert", Program::Pelcor, {}, "[WAI\r\nRCVT (0) 1G\r\n[HEX\r\n41\r\n", 1,
     "script HOME/job.txt failed on line 2: Invalid hex character", "A"},
    {"PelcorLongDelay", Program::Pelcor, {}, "[DEL\r\n" + kLongDelay + "\r\n", 1,
     "script HOME/job.txt stopped on line 2: Invalid delay value: " + quoted(kLongDelay)},
};

std::string replaced(std::string text, const std::string& word, const std::string& by) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
    return text;
}

// The lines of standard error that the program wrote itself: those that begin with its name.
std::vector<std::string> ownLines(const std::string& errors, const std::string& program) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = errors.find('\n'); end != std::string::npos; start = end + 1, end = errors.find('\n', start))
        if (errors.compare(start, program.size() + 2, program + ": ") == 0)
            lines.push_back(errors.substr(start, end - start));
    return lines;
}

// One program folder for all three programs: the printer on a pty that devices.ini names as
// pelcor's COM1 and as the USB printer-class node of tarvik and kelvor.
class ReasonInWords : public ::testing::TestWithParam<ReasonCase> {
protected:
    ReasonInWords() {
        printer.servePty(pty.masterFd());
        home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\nUSBLP=" + pty.slavePath() +
                                      "\r\nUSBVID=FFFE\r\n");
        home.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\n");
        std::filesystem::create_directory(home.file("afolder"));
    }

    testsupport::TempFolder home;
    testsupport::TempFolder settings;
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
};

TEST_P(ReasonInWords, NamesTheCauseAndQuotesLittleOfALongLine) {
    const ReasonCase& c = GetParam();
    const auto inHome = [&](const std::string& text) { return replaced(text, "HOME/", home.file("")); };
    home.write("job.txt", inHome(c.job));
    std::string config = "[STA]\r\nMODE, AUTO\r\nFILE, job.txt\r\n";
    for (const std::string& line : c.config)
        config += line + "\r\n";
    home.write("cfgDlall.txt", config);

    const char* const names[] = {"pelcor", "tarvik", "kelvor"};
    const char* const name = names[static_cast<int>(c.program)];
    testsupport::ProgramRun run;
    if (c.program == Program::Pelcor) {
        run = testsupport::runToEnd(PELCOR_PATH, "PELCOR_HOME", home.path(), {"job.txt"}, kEndMs);
    } else {
        testsupport::ProgramProcess tool(c.program == Program::Tarvik ? TARVIK_PATH : KELVOR_PATH,
                                         c.program == Program::Tarvik ? "TARVIK_HOME" : "KELVOR_HOME", home.path(),
                                         {}, {"XDG_CONFIG_HOME=" + settings.path()});
        run.status = tool.exitWithin(kEndMs);
        run.errors = tool.errorOutput();
    }

    EXPECT_EQ(run.status, c.exit) << run.errors;
    // The toolkit may add lines of its own; the program's are its reason alone.
    EXPECT_EQ(ownLines(run.errors, name), std::vector<std::string>{std::string(name) + ": " + inHome(c.reason)});
    if (c.received) {
        printer.waitForReceived(c.received->size(), 2000);
        EXPECT_EQ(printer.received(), *c.received);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCase, ReasonInWords, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
