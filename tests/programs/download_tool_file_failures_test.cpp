// tarvik (and kelvor, which shares the command files) in automatic mode, run as a user runs it,
// with each kind of file a command file opens or writes out of reach, and with values of command
// lines that are no number: the run fails with the exit status of the table in the README, and
// standard error names the line, the file and the system's reason, or the value in words.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/dltool/fixture_text.h"
#include "tests/programs/download_tool_home.h"
#include "tests/support/full_device.h"

namespace {

using dlprogram::DownloadToolHome;

struct FileFailure {
    const char* name;
    bool lean;                       // kelvor, else tarvik
    std::vector<std::string> config; // further cfgDlall.txt lines; "HOME/" stands for the program folder,
                                     // "FULL" for a device that takes no byte
    std::vector<std::string> job;    // job.txt, named by FILE
    int exit;
    const char* reason;              // on standard error after "tarvik: " or "kelvor: "; "HOME/" as above
};

std::string replaced(std::string text, const std::string& word, const std::string& by) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
    return text;
}

class TarvikFileFailure : public DownloadToolHome, public ::testing::WithParamInterface<FileFailure> {
protected:
    // Runs the case's job and checks its exit status and reason.
    void runFailingJob() {
        const FileFailure& c = GetParam();
        const std::string full = testsupport::fullDevice(home.path());
        const auto inHome = [&](const std::string& text) {
            return replaced(replaced(text, "HOME/", home.file("")), "FULL", full);
        };
        printer.addRule("\x10\x04\x01", "\x12");
        home.write("afile", "a file, not a folder");
        home.write("fw.txt", "not an image");
        home.write("job.brx", "'DEF HEADER of a filter file\r\n");
        std::filesystem::create_directory(home.file("folder.bin"));
        ASSERT_EQ(mkfifo(home.file("pipe").c_str(), 0600), 0);
        std::vector<std::string> config{"FILE, " + home.file("job.txt")};
        for (const std::string& line : c.config) {
            config.push_back(inHome(line));
            // OPOS mode holds only on a machine where the filter driver is installed.
            if (line.find("OPOS") != std::string::npos)
                settings.write("tarvik/machine.ini", "[Software\\VRN\\VRN FILTERDRIVER]\r\nVersion=2\r\n");
        }
        configure(config);
        std::vector<std::string> job;
        for (const std::string& line : c.job)
            job.push_back(inHome(line));
        if (!job.empty())
            home.write("job.txt", dltest::crlfLines(job));

        EXPECT_EQ(c.lean ? run(KELVOR_PATH, "KELVOR_HOME") : run(TARVIK_PATH, "TARVIK_HOME"), c.exit);
        EXPECT_NE(errors.find((c.lean ? "kelvor: " : "tarvik: ") + inHome(c.reason)), std::string::npos)
            << errors;
        EXPECT_EQ(records().find("Download OK"), std::string::npos) << records();
    }
};

TEST_P(TarvikFileFailure, NamesTheFileAndTheSystemsReason) { runFailingJob(); }

// A value of a command line that is no whole number, or out of range, no hex or no baud rate,
// stops the run at its line like any error of its step: an "Other" error in the status record,
// and the value in words.
class TarvikValueFailure : public TarvikFileFailure {};

TEST_P(TarvikValueFailure, NamesTheLineAndTheValueInWords) {
    runFailingJob();
    EXPECT_NE(records().find("Error:               Other"), std::string::npos) << records();
    EXPECT_EQ(records().find("Status Expected:"), std::string::npos) << records();
}

INSTANTIATE_TEST_SUITE_P(
    EveryValue, TarvikValueFailure,
    ::testing::Values(
        FileFailure{"TimeOutNotANumber", false, {}, {"[HEX] 1B 40", "[TIM] abc", "[HEX] 1B 40"}, 1,
                    "command file job.txt failed on line 2: time-out abc is not a number"},
        FileFailure{"TimeOutOutOfRange", false, {}, {"[TIM] 99999999"}, 1,
                    "command file job.txt failed on line 1: time-out 99999999 is out of range (-32768 to 32767)"},
        FileFailure{"Delay", false, {}, {"[DEL] 5x"}, 1, "command file job.txt failed on line 1: delay 5x is not a number"},
        FileFailure{"ReplyCount", false, {}, {"[WAI] RCVT x1 10 04 01"}, 1,
                    "command file job.txt failed on line 1: reply count x1 is not a number"},
        FileFailure{"LoopCount", false, {}, {"[UTI] LOOP ab", "[HEX] 1B 40", "[UTI] LOOP NEXT"}, 1,
                    "command file job.txt failed on line 1: loop count ab is not a number"},
        FileFailure{"DelayInABinaryFile", false, {}, {"[SAV] HOME/build.bin", "[DEL] 1e3"}, 1,
                    "command file job.txt failed on line 2: delay 1e3 is not a number"},
        FileFailure{"TimeOutInABinaryFile", false, {}, {"[SAV] HOME/build.bin", "[TIM] 40000"}, 1,
                    "command file job.txt failed on line 2: time-out 40000 is out of range (-32768 to 32767)"},
        FileFailure{"HexField", false, {}, {"[HEX] 1D 123"}, 1,
                    "command file job.txt failed on line 1: Invalid Hex Input: 1D 123"},
        FileFailure{"BaudRateInABinaryFile", false, {}, {"[SAV] HOME/build.bin", "[DL_] 14400"}, 1,
                    "command file job.txt failed on line 2: Invalid baud rate specified: 14400"},
        FileFailure{"StatusCheckWord", false, {}, {"[EXP] 06", "[STA] ONE 10 04 01"}, 1,
                    "command file job.txt failed on line 2: status check ONE is neither ON nor OFF"},
        FileFailure{"SeventeenLoops", false, {}, std::vector<std::string>(17, "[UTI] LOOP 2"), 1,
                    "command file job.txt failed on line 17: more than 16 loops open at once"},
        FileFailure{"KelvorTimeOutNotANumber", true, {}, {"[TIM] abc"}, 1,
                    "command file job.txt failed on line 1: time-out abc is not a number"},
        FileFailure{"KelvorTimeOutOutOfRange", true, {}, {"[TIM] 99999999"}, 1,
                    "command file job.txt failed on line 1: time-out 99999999 is out of range (-32768 to 32767)"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    EveryFile, TarvikFileFailure,
    ::testing::Values(
        FileFailure{"CommandFile", false, {}, {}, 2, "Invalid File Name HOME/job.txt: No such file or directory"},
        // A file named inside a command file fails the run that names it.
        FileFailure{"NestedCommandFile", false, {}, {"[HEX] 1B 40", "[CON] HOME/missing.txt", "[HEX] 1B 40"}, 1,
                    "command file job.txt failed on line 2: command file HOME/missing.txt could not be opened: "
                    "No such file or directory"},
        FileFailure{"DataFileOfTheConfiguration", false, {"DATA_FILE, HOME/missing/data.txt"}, {"[GET] 10 04 01"}, 1,
                    "command file job.txt failed on line 1: data file HOME/missing/data.txt could not be opened: "
                    "No such file or directory"},
        FileFailure{"DataFileOfTheCommandFile", false, {}, {"[DAT] HOME/afile/data.txt", "[GET] 10 04 01"}, 1,
                    "command file job.txt failed on line 2: data file HOME/afile/data.txt could not be opened: "
                    "Not a directory"},
        FileFailure{"DataFileFull", false, {"DATA_FILE, FULL"}, {"[GET] 10 04 01"}, 1,
                    "command file job.txt failed on line 1: data file FULL could not be written: "
                    "No space left on device"},
        FileFailure{"CaptureFileFull", false, {}, {"[UTI] SETU FILO FULL", "[WAI] RCVC 10 04 01"}, 1,
                    "command file job.txt failed on line 2: capture file FULL could not be written: "
                    "No space left on device"},
        FileFailure{"CaptureFile", false, {}, {"[UTI] SETU FILO HOME/afile/cap.bin", "[WAI] RCVC 10 04 01"}, 1,
                    "command file job.txt failed on line 1: capture file HOME/afile/cap.bin could not be opened: "
                    "Not a directory"},
        FileFailure{"BinaryBuildFile", false, {}, {"[SAV] HOME/missing/build.bin", "[DEL] 1"}, 1,
                    "command file job.txt failed on line 1: binary file HOME/missing/build.bin could not be opened: "
                    "No such file or directory"},
        // A binary file whose name holds a device is written in place, a folder or a pipe is
        // refused; none of them is deleted.
        FileFailure{"BinaryBuildFileFull", false, {}, {"[SAV] FULL", "[DEL] 5"}, 1,
                    "command file job.txt failed on line 2: binary file FULL could not be written: "
                    "No space left on device"},
        FileFailure{"BinaryBuildFileAFolder", false, {}, {"[SAV] HOME/folder.bin", "[DEL] 5"}, 1,
                    "command file job.txt failed on line 1: binary file HOME/folder.bin could not be opened: "
                    "Is a directory"},
        FileFailure{"BinaryBuildFileAPipe", false, {}, {"[SAV] HOME/pipe", "[DEL] 5"}, 1,
                    "command file job.txt failed on line 1: binary file HOME/pipe could not be opened: "
                    "Is a named pipe"},
        FileFailure{"NoDataFileNamed", false, {}, {"[GET] 10 04 01"}, 1,
                    "command file job.txt failed on line 1: no data file is named for the reply "
                    "(a DATA_FILE line or a [DAT] line names one)"},
        // An open retry count of 0 still tries the file, and the status file, once.
        FileFailure{"CommandFileWithNoRetries", false, {"MODE, AUTO, Normal, Enable, , 0"}, {}, 2,
                    "Invalid File Name HOME/job.txt: No such file or directory"},
        FileFailure{"FilterFileInOposMode", false, {"COM1, ON, 115200, DTR, OPOS", "FILE, HOME/job.brx"}, {}, 1,
                    "filter file HOME/job.brx could not be downloaded: "
                    "Filter Driver is not available.  Unable to download."},
        FileFailure{"GraphicsFile", false, {}, {"[LOG] 1 HOME/missing.lgo"}, 1,
                    "command file job.txt failed on line 1: graphics file HOME/missing.lgo could not be opened: "
                    "No such file or directory"},
        FileFailure{"BootFile", false, {}, {"[BOO] HOME/missing.pbt"}, 1,
                    "command file job.txt failed on line 1: boot file HOME/missing.pbt could not be opened: "
                    "No such file or directory"},
        FileFailure{"FlashFileThroughAFile", false, {}, {"[FLA] HOME/afile/fw.bin"}, 1,
                    "command file job.txt failed on line 1: flash file HOME/afile/fw.bin could not be opened: "
                    "Not a directory"},
        FileFailure{"FlashFileAFolder", false, {}, {"[FLA] HOME/folder.bin"}, 1,
                    "command file job.txt failed on line 1: flash file HOME/folder.bin could not be opened: "
                    "Is a directory"},
        FileFailure{"FlashFileOfAnotherType", false, {}, {"[FLA] HOME/fw.txt"}, 1,
                    "command file job.txt failed on line 1: flash file HOME/fw.txt: Invalid file type"},
        // kelvor reaches no printer here (it writes on the native driver only): these fail
        // before anything is sent.
        FileFailure{"KelvorCommandFile", true, {}, {}, 2, "Invalid File Name HOME/job.txt: No such file or directory"},
        FileFailure{"KelvorCaptureFile", true, {}, {"[UTI] SETU FILO HOME/afile/cap.bin"}, 1,
                    "command file job.txt failed on line 1: capture file HOME/afile/cap.bin could not be opened: "
                    "Not a directory"},
        FileFailure{"KelvorBinaryBuildFileFull", true, {}, {"[SAV] FULL", "[DEL] 5"}, 1,
                    "command file job.txt failed on line 2: binary file FULL could not be written: "
                    "No space left on device"},
        FileFailure{"KelvorFlashFile", true, {}, {"[FLA] HOME/missing.bin"}, 1,
                    "command file job.txt failed on line 1: flash file HOME/missing.bin could not be opened: "
                    "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
