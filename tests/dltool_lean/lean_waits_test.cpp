#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dltool/flash_download.h"
#include "dltool_lean/lean_waits.h"
#include "tests/dltool_lean/lean_fixture.h"

namespace {

class LeanWaits : public leantest::LeanTest {
protected:
    int64_t elapsed() const { return time.clock.nowMs() - start_; }

private:
    int64_t start_ = time.clock.nowMs();
};

TEST_F(LeanWaits, TheDownloadWaitEndsOnlyWhenTheResponseIsMarkedDoneOrOnCancel) {
    ResponsePending = ResponseDone = true;
    lean::DownloadWaitForResponse(5);
    EXPECT_FALSE(ResponsePending);
    EXPECT_FALSE(ResponseDone);
    EXPECT_EQ(elapsed(), 0);

    // Nothing else ends it: no read, and no time-out, however long the printer is silent.
    ResponsePending = true;
    const int64_t cancelAfter = TimeoutPeriod + 5000;
    {
        const leantest::CancelAt cancel(time, time.clock.nowMs() + cancelAfter);
        lean::DownloadWaitForResponse(5);
    }
    EXPECT_GE(elapsed(), cancelAfter);
    EXPECT_FALSE(ResponsePending);
    EXPECT_FALSE(ResponseDone);
    EXPECT_EQ(statusLines(), std::vector<std::string>{"Download Function Aborted"});
    EXPECT_TRUE(usb.pipesOpened().empty());
}

TEST_F(LeanWaits, ADoneMarkPostedWhileWaitingEndsTheWaitQuietly) {
    ResponsePending = true;
    time.dispatcher->post([] { ResponseDone = true; });
    lean::DownloadWaitForResponse(5);
    EXPECT_FALSE(ResponseDone);
    EXPECT_FALSE(Abort);
    EXPECT_TRUE(statusLines().empty());
}

// Without a read path the flash download goes no further than its first reply wait; Cancel
// ends it with the abort path, whose reset brings the printer out of its download mode.
TEST_F(LeanWaits, AFlashDownloadWaitsForItsFirstReplyUntilCancelled) {
    const std::string image(65536, '\x5A');
    DownloadMode = 3;
    {
        const leantest::CancelAt cancel(time, time.clock.nowMs() + 5000);
        DownloadFlash(home.write("fw.bin", image));
    }
    EXPECT_GE(elapsed(), 5000);
    EXPECT_EQ(usb.writes(), (std::vector<std::string>{"\x1B\x5B\x7D", "\x1D\x01", "\x1D\xFF"}));
    EXPECT_TRUE(shown("Download Function Aborted"));
    EXPECT_TRUE(shown(" Download Aborted: fw.bin"));
    EXPECT_TRUE(shown("Reseting Printer"));
    EXPECT_FALSE(shown("Download complete"));
    EXPECT_TRUE(Abort);
    EXPECT_FALSE(FileActive);
    EXPECT_EQ(usb.pipesAlive(), 0);
}

TEST_F(LeanWaits, ADataRequestIsSentAndItsQuietSecondRunsOut) {
    runScript({"[DAT] data.txt", "[GET] 1D 49 43", "[HEX] 1B 40"});
    EXPECT_FALSE(Abort) << statusLines().back();
    EXPECT_GE(elapsed(), 1000);
    EXPECT_EQ(usb.writes(), (std::vector<std::string>{"\x1D\x49\x43", "\x1B\x40"}));
    EXPECT_TRUE(ResponseDone);
    EXPECT_NE(testsupport::TempFolder::read(home.file("data.txt")).find("1D 49 43"), std::string::npos);

    // Cancel during the quiet second stops the run there.
    {
        const leantest::CancelAt cancel(time, time.clock.nowMs() + 400);
        runScript({"[GET] 1D 49 43", "[HEX] 1B 40"});
    }
    EXPECT_TRUE(Abort);
    EXPECT_EQ(usb.writes().size(), 3u);
}

TEST_F(LeanWaits, ReplyWaitsSendAtOnceAndAStatusThatCannotBeReadFails) {
    runScript({"[WAI] RCVC 1D 49", "[STA] OFF 10 04 01", "[HEX] 1B 40"});
    EXPECT_FALSE(Abort) << statusLines().back();
    EXPECT_LT(elapsed(), 1000);
    EXPECT_EQ(usb.writes(), (std::vector<std::string>{"\x1D\x49", "\x10\x04\x01", "\x1B\x40"}));

    runScript({"[EXP] 12", "[STA] ON 10 04 01", "[HEX] 1B 40"});
    EXPECT_TRUE(Abort);
    EXPECT_EQ(usb.writes().size(), 4u);
    EXPECT_EQ(usb.writes().back(), "\x10\x04\x01");
    EXPECT_TRUE(shown("Status Error:"));
    EXPECT_TRUE(shown("Expected - 12"));
    EXPECT_TRUE(shown("Got - "));
    EXPECT_NE(statusRecords().find("Status Expected:"), std::string::npos);
}

TEST_F(LeanWaits, AReplyCountAboveAByteSendsNothing) {
    runScript({"[WAI] RCVT 300 1D 49"});
    EXPECT_TRUE(shown("6: Overflow"));
    EXPECT_TRUE(shown("Wait for Response Error "));
    EXPECT_TRUE(usb.writes().empty());
}

// In automatic mode nobody can press Cancel: the same download ends at its first reply wait after
// TimeoutPeriod, as a time-out, and takes the abort path.
TEST_F(LeanWaits, InAutomaticModeAFlashDownloadEndsAtItsFirstReplyAfterTheTimeOut) {
    ManualMode = false;
    TimeoutPeriod = 2000;
    DownloadMode = 3;
    DownloadFlash(home.write("fw.bin", std::string(65536, '\x5A')));
    EXPECT_GE(elapsed(), 2000);
    EXPECT_EQ(usb.writes(), (std::vector<std::string>{"\x1B\x5B\x7D", "\x1D\x01", "\x1D\xFF"}));
    EXPECT_EQ(ErrorKind, kResultTimeout);
    EXPECT_TRUE(shown("Timeout Error"));
    EXPECT_TRUE(shown("Download Function Aborted"));
    EXPECT_TRUE(shown(" Download Aborted: fw.bin"));
    EXPECT_TRUE(Abort);
}

} // namespace
