// tarvik (and kelvor, which shares the command files) in automatic mode, run as a user runs it,
// with each kind of file a command file opens or writes out of reach: the run fails with the exit status of the table in the README, and
// standard error names the line, the file and the system's reason.

#include <gtest/gtest.h>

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

class TarvikFileFailure : public DownloadToolHome, public ::testing::WithParamInterface<FileFailure> {};

TEST_P(TarvikFileFailure, NamesTheFileAndTheSystemsReason) {
    const FileFailure& c = GetParam();
    const std::string full = testsupport::fullDevice(home.path());
    const auto inHome = [&](const std::string& text) {
        return replaced(replaced(text, "HOME/", home.file("")), "FULL", full);
    };
    printer.addRule("\x10\x04\x01", "\x12");
    home.write("afile", "a file, not a folder");
    home.write("fw.txt", "not an image");
    std::filesystem::create_directory(home.file("folder.bin"));
    std::vector<std::string> config{"FILE, " + home.file("job.txt")};
    for (const std::string& line : c.config)
        config.push_back(inHome(line));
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
        FileFailure{"KelvorFlashFile", true, {}, {"[FLA] HOME/missing.bin"}, 1,
                    "command file job.txt failed on line 1: flash file HOME/missing.bin could not be opened: "
                    "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
