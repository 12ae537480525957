/*
 * Tests the file handler. It opens files by mode under numbered handles with a timed retry loop,
 * and it writes the data file and status records. It also picks a check hint by scope, connection
 * kind and error kind, and MakeWayForNewFile decides what may be removed before a write. The
 * fixture starts from the default configuration with three open retries and a fake clock, so retry
 * waits advance fake time that elapsedMs measures. withoutDates masks the dates written into files
 * so that whole file contents can be compared.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>

#include "dltool/file_handler.h"
#include "dltool/setup_defaults.h"
#include "platform/runtime_error.h"
#include "tests/dltool/dl_state_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/full_device.h"

namespace {

using testsupport::TempFolder;

// Shown before each wait between attempts, so it appears one time fewer than the attempts made.
constexpr const char* kRetryMessage = "Unable to open file, will try again in 1 sec.";

class FileHandlerTest : public dltest::DownloadToolTest {
protected:
    FileHandlerTest() {
        SetDefaultConfiguration();
        // Three attempts in all: a missing file shows the retry message twice and waits at least
        // two seconds of fake time.
        OpenRetries = 3;
    }

    // True for a whole general date such as "12/5/2024 2:07:09 PM".
    static bool isGeneralDate(const std::string& text) {
        int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0, used = 0;
        char half[2] = {};
        // sscanf reports seven conversions because %n is not counted, and used must reach the end
        // of the text. So "12/5/2024 2:07:09 PM" passes, while the same text with trailing
        // characters does not.
        return std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d %1[AP]M%n", &month, &day, &year, &hour, &minute,
                           &second, half, &used) == 7 &&
               used == static_cast<int>(text.size()) && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
               hour >= 1 && hour <= 12 && minute < 60 && second < 60;
    }

    // The file's bytes with each general date replaced by "<date>".
    static std::string withoutDates(const std::string& path) {
        std::string text = TempFolder::read(path);
        // Each digit starts a candidate that runs to the next 'M'. A replaced date leaves
        // "<date>", which has no digits, so the scan moves on past it.
        for (size_t at = 0; (at = text.find_first_of("0123456789", at)) != std::string::npos; ++at) {
            const size_t end = text.find('M', at);
            if (end != std::string::npos && isGeneralDate(text.substr(at, end + 1 - at)))
                text.replace(at, end + 1 - at, "<date>");
        }
        return text;
    }

    int64_t elapsedMs() const { return time.clock.nowMs() - startMs; }

    int count(const std::string& line) const {
        return static_cast<int>(std::count(statusLines().begin(), statusLines().end(), line));
    }

    testsupport::FakeTime time;
    // Declared after time, so it is read from the fake clock once that clock exists.
    int64_t startMs = time.clock.nowMs();
};

TEST_F(FileHandlerTest, OpensInEachMode) {
    const std::string text = home.write("in.txt", "line one\r\nline two\r\n");
    const std::string bytes = home.write("in.bin", std::string("\x1D\x00", 2));
    const std::string output = home.write("out.bin", "old content");

    const int16_t input = OpenFile(text, kTextInput);
    ASSERT_NE(input, kFileNotOpened);
    // The line comes back without its CRLF.
    EXPECT_EQ(downloadFiles().readLine(input), "line one");
    CloseFile(input);

    const int16_t binary = OpenFile(bytes, kBinaryRead);
    std::string read;
    for (int i = 0; i < 3; ++i)
        ReadNextChar(binary, read);  // the third read finds the end and adds nothing
    EXPECT_EQ(read, std::string("\x1D\x00", 2));
    CloseFile(binary);

    const int16_t append = OpenFile(home.file("new.txt"), kTextAppend);
    downloadFiles().write(append, "created");
    CloseFile(append);
    EXPECT_EQ(TempFolder::read(home.file("new.txt")), "created");

    const int16_t write = OpenFile(output, kBinaryWrite);
    downloadFiles().write(write, "new");
    CloseFile(write);
    EXPECT_EQ(TempFolder::read(output), "new");  // a binary write starts empty

    // Stored-form names: the program folder's "\" joins work as the file system's "/".
    const int16_t stored = OpenFile(ProgramDirectory() + "\\in.txt", kTextInput);
    EXPECT_NE(stored, kFileNotOpened);
    CloseFile(stored);
    // Successful opens show no status lines.
    EXPECT_TRUE(statusLines().empty());
}

TEST_F(FileHandlerTest, ClosedNumbersNameNothing) {
    const std::string path = home.write("in.bin", "x");
    const int16_t first = OpenFile(path, kBinaryRead);
    CloseFile(first);
    CloseFile(first);  // closing twice is harmless
    const int16_t second = OpenFile(path, kBinaryRead);
    // The new number differs, so the stale one reaches no file and reading through it throws.
    EXPECT_NE(second, first);
    std::string text;
    EXPECT_THROW(ReadNextChar(first, text), platform::RuntimeError);
    CloseFile(second);
}

TEST_F(FileHandlerTest, RetriesAFileThatWillNotOpen) {
    struct Case {
        int16_t retries;
        int16_t mode;
        int messages;
        int64_t minimumWaitMs;
    };
    // Each attempt after the first is preceded by one message and a one-second wait. 3 retries
    // give 2 messages and 2000 ms, 2 give 1 message and 1000 ms, and a count of 1 or less makes
    // one attempt with neither.
    const Case cases[] = {
        {3, kTextInput, 2, 2000},
        {1, kTextInput, 0, 0},    // fails at once, no message, no wait
        {0, kTextAppend, 0, 0},   // one attempt, as with 1
        {-2, kTextAppend, 0, 0},
        {2, kBinaryRead, 1, 1000},
    };
    for (const Case& c : cases) {
        mainWindow.status.items.clear();
        OpenRetries = c.retries;
        const int64_t before = elapsedMs();
        // The missing folder makes every attempt fail in any mode.
        EXPECT_EQ(OpenFile(home.file("missing/file.txt"), c.mode), kFileNotOpened) << c.retries;
        EXPECT_EQ(count(kRetryMessage), c.messages) << c.retries;
        EXPECT_EQ(statusLines().size(), static_cast<size_t>(c.messages)) << c.retries;
        EXPECT_GE(elapsedMs() - before, c.minimumWaitMs) << c.retries;
        if (c.minimumWaitMs == 0) {
            EXPECT_LT(elapsedMs() - before, 1000) << c.retries;
        }
    }
    // Failed appends did not create the folder.
    EXPECT_FALSE(std::filesystem::exists(home.file("missing")));

    // A folder is not a file to read.
    OpenRetries = 1;
    // Opened as text input, a folder fails like a missing file.
    EXPECT_EQ(OpenFile(home.path(), kTextInput), kFileNotOpened);
}

TEST_F(FileHandlerTest, ARetryCountBelowOneStillTriesTheFileOnce) {
    home.write("there.txt", "x");
    for (const int16_t retries : {int16_t{0}, int16_t{-2}}) {
        OpenRetries = retries;
        const int16_t number = OpenFile(home.file("there.txt"), kTextInput);
        EXPECT_NE(number, kFileNotOpened) << retries;
        CloseFile(number);
        EXPECT_EQ(OpenFile(home.file("missing.txt"), kTextInput), kFileNotOpened);
        // The last failure's reason is the system's text for it.
        EXPECT_EQ(FileOpenFailureReason(), "No such file or directory") << retries;
    }
}

TEST_F(FileHandlerTest, AFileThatAppearsDuringTheWaitOpens) {
    // The dispatcher runs this during the first retry wait, so the second attempt finds the file
    // and only one message shows.
    platform::dispatcher().post([&] { home.write("late.txt", "here"); });
    const int16_t number = OpenFile(home.file("late.txt"), kTextInput);
    EXPECT_NE(number, kFileNotOpened);
    EXPECT_EQ(count(kRetryMessage), 1);
    CloseFile(number);
}

TEST_F(FileHandlerTest, CancelDuringTheRetryWaitLeavesOneMoreAttempt) {
    OpenRetries = 5;
    // Posted from the yield before the wait, so that Cancel arrives during the wait itself.
    platform::dispatcher().post([] { platform::dispatcher().post([] { Abort = true; }); });
    EXPECT_EQ(OpenFile(home.file("missing.txt"), kTextInput), kFileNotOpened);
    EXPECT_EQ(count(kRetryMessage), 1);  // two attempts in all, not five
    EXPECT_TRUE(Abort);
}

TEST_F(FileHandlerTest, UnknownModeFailsAtOnce) {
    // Mode 5 matches no open mode, so it fails at once with one message and no retries.
    EXPECT_EQ(OpenFile(home.write("in.txt", "x"), 5), kFileNotOpened);
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"Unknown File Open Command"}));
}

TEST_F(FileHandlerTest, DataFileGetsOneLinePerCall) {
    // The stored-form name with "\" is accepted, as it is for OpenFile.
    DataFile = ProgramDirectory() + "\\DATA.TXT";
    // Each call appends one line of date, download ID, the two texts and CRLF; the ID reads IdAll
    // until DownloadID is set.
    UpdateDataFile("1D 49 41", "31 2E 30");
    DownloadID = "Line 7";
    // An empty second text still leaves its separator, giving a trailing ", ".
    UpdateDataFile("\"ID?\"", "");
    EXPECT_EQ(withoutDates(home.file("DATA.TXT")), "<date>, IdAll, 1D 49 41, 31 2E 30\r\n"
                                                  "<date>, Line 7, \"ID?\", \r\n");
    EXPECT_TRUE(statusLines().empty());
    EXPECT_FALSE(Abort);
}

TEST_F(FileHandlerTest, DataFileThatWillNotOpenAborts) {
    OpenRetries = 1;
    DataFile = home.file("missing/DATA.TXT");
    // One attempt only, and its failure aborts the run with one status line.
    UpdateDataFile("1D 49 41", "31");
    EXPECT_TRUE(Abort);
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"Error opening Data File"}));
}

TEST_F(FileHandlerTest, StatusRecordsOfGoodAndFailedRuns) {
    ScriptLine = 12;
    StatusExpected = "06";
    StatusReceived = "15";
    HintText[0] = "(ALL,A,T) Is the printer on?";
    HintText[1] = "(ALL,A,S) Is it the right firmware?";
    HintText[2] = "(VRN,D,O) Is the cable in?, and tight";
    // No closing bracket, so this hint is never shown.
    HintText[3] = "(ALL,A,T Missing bracket";
    HintCount = 4;
    const std::string head = "  \r\n"
                             "DL Status Record:    <date>\r\n"
                             "DL ID:               IdAll\r\n"
                             "File:                run.brx\r\n";
    struct Case {
        int16_t result;
        std::string tail;
    };
    // The number before "Status Record Complete." counts the record lines written before it,
    // leaving out the opening blank line: four for OK and eight for a timeout. A timeout picks the
    // T hint, a mismatch the S hint, and Other the O hint cut at its comma. Any other result shows
    // no hint.
    const Case cases[] = {
        {kResultOk, "Status:              Download OK\r\n"
                    "4.   Status Record Complete.\r\n"},
        {kResultTimeout, "Status:              Download Fail\r\n"
                         "Error:               Timeout\r\n"
                         "Script Line:         12\r\n"
                         "Please Check:\r\n"
                         "  Is the printer on?\r\n"
                         "8.   Status Record Complete.\r\n"},
        {kResultStatusMismatch, "Status:              Download Fail\r\n"
                                "Status Expected:     06\r\n"
                                "Status Received:     15\r\n"
                                "Script Line:         12\r\n"
                                "Please Check:\r\n"
                                "  Is it the right firmware?\r\n"
                                "9.   Status Record Complete.\r\n"},
        {kResultOther, "Status:              Download Fail\r\n"
                       "Error:               Other\r\n"
                       "Script Line:         12\r\n"
                       "Please Check:\r\n"
                       "  Is the cable in?\r\n"
                       "8.   Status Record Complete.\r\n"},
        {5, "Status:              Download Fail\r\n"
            "Script Line:         12\r\n"
            "Please Check:\r\n"
            "6.   Status Record Complete.\r\n"},
    };
    std::string expected;
    for (const Case& c : cases) {
        WriteStatusRecord(c.result, "run.brx");
        expected += head + c.tail;  // records are appended
        EXPECT_EQ(withoutDates(home.file("DLStatus.txt")), expected) << c.result;
    }
    EXPECT_TRUE(statusLines().empty());
}

// Only a regular file (or a link to one: the link) is deleted to make way for a new file; a
// character device is kept to be written in place; a folder or a pipe is kept and refused.
TEST_F(FileHandlerTest, OnlyARegularFileIsDeletedToMakeWayForANewOne) {
    home.write("old.bin", "old");
    home.write("target.bin", "target");
    std::filesystem::create_symlink(home.file("target.bin"), home.file("link.bin"));
    std::filesystem::create_directory(home.file("folder"));
    ASSERT_EQ(mkfifo(home.file("pipe").c_str(), 0600), 0);
    // ownDevice is true when the device path lies inside the test's folder.
    const std::string device = testsupport::fullDevice(home.path());
    const bool ownDevice = device.starts_with(home.path());
    const struct {
        std::string name;
        bool made;
        bool remains;
        const char* reason;
    } cases[] = {
        {home.file("old.bin"), true, false, ""},
        {home.file("link.bin"), true, false, ""},
        {home.file("absent.bin"), true, false, ""},
        {home.file("folder"), false, true, "Is a directory"},
        {home.file("pipe"), false, true, "Is a named pipe"},
        {device, true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The system's own device is never handed to the code under test: only a node of the test's own.
        if (c.name == device && !ownDevice)
            continue;
        EXPECT_EQ(MakeWayForNewFile(c.name), c.made);
        // symlink_status looks at a link itself, so a deleted link counts as gone even while its
        // target exists.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(c.name)), c.remains);
        if (!c.made) {
            EXPECT_EQ(FileOpenFailureReason(), c.reason);
        }
    }
    // Deleting the link left the file it pointed to.
    EXPECT_EQ(TempFolder::read(home.file("target.bin")), "target");
    EXPECT_TRUE(std::filesystem::is_character_file(device));
}

TEST_F(FileHandlerTest, StatusRecordTakesAtMostFiftyHints) {
    HintText.fill("(ALL,A,O) Check");
    HintCount = 60;  // more than the list holds: only the list is read
    WriteStatusRecord(kResultOther, "run.brx");
    // Seven lines before the hints plus fifty hints give 57; all sixty would have given 67.
    EXPECT_NE(withoutDates(home.file("DLStatus.txt")).find("\r\n57.   Status Record Complete.\r\n"), std::string::npos);
}

TEST_F(FileHandlerTest, StatusFileThatWillNotOpenAbortsAndWritesNothing) {
    OpenRetries = 1;
    StatusFile = home.file("missing/DLStatus.txt");
    // False tells the caller no record was written.
    EXPECT_FALSE(WriteStatusRecord(kResultOk, "run.brx"));
    EXPECT_TRUE(Abort);
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"Error opening Status File"}));
    EXPECT_EQ(StatusRecordFailure(),
              "status file " + StatusFile + " could not be written: No such file or directory");
    // The failed open did not create the folder.
    EXPECT_FALSE(std::filesystem::exists(home.file("missing")));
}

TEST_F(FileHandlerTest, AWriteThatFailsIsReported) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "needs /dev/full";
    // Counts this process's open descriptors, so a file left open after a failure would show as a
    // difference.
    auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{});
    };
    const auto before = openDescriptors();
    DataFile = StatusFile = "/dev/full";  // opens, but every write finds the disk full
    UpdateDataFile("1D 49 41", "31");
    EXPECT_TRUE(Abort);
    Abort = false;
    EXPECT_FALSE(WriteStatusRecord(kResultOk, "run.brx"));
    EXPECT_TRUE(Abort);
    EXPECT_EQ(StatusRecordFailure(), "status file /dev/full could not be written: No space left on device");
    // Each failed write shows its error line, then which file it was updating.
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"61: Disk full", "Error updating data file", "61: Disk full",
                                                       "Error updating status file"}));
    EXPECT_EQ(openDescriptors(), before);  // the failed writes closed their files
}

TEST_F(FileHandlerTest, HintsApplyByWhenScopeAndKind) {
    struct Case {
        const char* hint;
        int16_t result;
        const char* model;
        const char* mode;
        const char* text;
    };
    const Case cases[] = {
        {"(ALL,A,O) Are the comm settings correct?", kResultOther, "", "DIRECT", "Are the comm settings correct?"},
        {"(ALL,A,O) Are the comm settings correct?", kResultTimeout, "", "DIRECT", ""},
        {"(all,a,t)text", kResultTimeout, "", "DIRECT", "text"},           // letters in any case
        {"(ALL,A,T) first, second", kResultTimeout, "", "DIRECT", "first"}, // the text ends at its first comma
        {"(EPS,A,S) s", kResultStatusMismatch, "", "DIRECT", "s"},
        {"(VRN,A,S) s", kResultStatusMismatch, "", "DIRECT", "s"},
        {"(XYZ,A,S) s", kResultStatusMismatch, "", "DIRECT", ""},
        {"(M420,A,T) model", kResultTimeout, "M420", "DIRECT", "model"},
        {"(m420,A,T) model", kResultTimeout, "M420", "DIRECT", "model"},  // the scope is upper-cased
        {"(M420,A,T) model", kResultTimeout, "m420", "DIRECT", ""},       // the model is compared as stored
        {"(ALL,D,T) direct", kResultTimeout, "", "DIRECT", "direct"},
        {"(ALL,D,T) direct", kResultTimeout, "", "OPOS", ""},
        {"(ALL,I,T) opos", kResultTimeout, "", "OPOS", "opos"},
        {"(ALL,I,T) opos", kResultTimeout, "", "DIRECT", ""},
        {"(ALL,X,T) other kind", kResultTimeout, "", "DIRECT", ""},
        {"(ALL,A,T) any", 5, "", "DIRECT", ""},
        {"(ALL,A,O) any", kResultOk, "", "DIRECT", ""},
        {"ALL,A,T no brackets", kResultTimeout, "", "DIRECT", ""},
        {"(ALL,A,T no closing bracket", kResultTimeout, "", "DIRECT", ""},
        {"ALL,A,T) (no opening first", kResultTimeout, "", "DIRECT", ""},
        {"", kResultTimeout, "", "DIRECT", ""},
    };
    for (const Case& c : cases) {
        PrinterModel = c.model;
        ConnectionMode = c.mode;
        // The text returned is the one the hint gives for this result, or empty when the hint does
        // not apply.
        EXPECT_EQ(ProcessErrorData(c.result, c.hint), c.text) << c.hint << " " << c.result;
    }
    EXPECT_TRUE(statusLines().empty());
    EXPECT_FALSE(Abort);
}

} // namespace
