/*
 * Checks the run state kept between sends. One test covers the time-out that RunTimeoutTest checks
 * on each tick; the other covers which files and flags InitEventFlags keeps or resets.
 */
#include <gtest/gtest.h>

#include "dltool/file_handler.h"
#include "dltool/timeout_test.h"
#include "platform/runtime_error.h"
#include "tests/dltool/dl_state_fixture.h"
#include "tests/support/fake_clock.h"

namespace {

class SendState : public dltest::DownloadToolTest {
protected:
    SendState() { OpenRetries = 1; }
    testsupport::FakeTime time;
};

TEST_F(SendState, AnArmedTimeOutStopsTheRunOnEveryTickUntilItIsSwitchedOff) {
    TimeoutPeriod = 25000;
    InitializeTimeoutCount();
    // One millisecond short of the 25000 ms period, so no time-out is due yet.
    time.clock.advance(24999);
    RunTimeoutTest();
    EXPECT_FALSE(Abort);

    time.clock.advance(1);
    RunTimeoutTest();
    // Once the time-out is due, each tick shows the error again until StopTimeoutTest switches it
    // off.
    RunTimeoutTest();
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"Timeout Error", "Timeout Error"}));
    EXPECT_EQ(ErrorKind, kResultTimeout);
    EXPECT_TRUE(Abort);

    StopTimeoutTest();
    Abort = false;
    RunTimeoutTest();
    EXPECT_FALSE(Abort);
    EXPECT_EQ(statusLines().size(), 2u);
}

TEST_F(SendState, ASaveFileFromTheConfigurationSurvivesOneSend) {
    SaveFileNum = OpenFile(home.file("qova.bin"), kBinaryWrite);
    SaveFileOpen = true;
    QovaFileOpen = true;
    CaptureFileNum = OpenFile(home.file("capture.txt"), kTextAppend);
    CaptureOn = true;
    Abort = true;
    DisplayMode = 1;

    // The first reset keeps the save file open but closes the capture file. It clears the other
    // flags and changes DisplayMode from 1 to 2.
    InitEventFlags();
    EXPECT_TRUE(SaveFileOpen);
    EXPECT_FALSE(QovaFileOpen);
    EXPECT_FALSE(CaptureOn);
    EXPECT_FALSE(Abort);
    EXPECT_EQ(DisplayMode, 2);
    EXPECT_THROW(downloadFiles().write(CaptureFileNum, "x"), platform::RuntimeError);
    downloadFiles().write(SaveFileNum, "x");

    // A second reset closes the save file too, so it outlives only one send.
    InitEventFlags();
    EXPECT_FALSE(SaveFileOpen);
    EXPECT_THROW(downloadFiles().write(SaveFileNum, "x"), platform::RuntimeError);
}

} // namespace
