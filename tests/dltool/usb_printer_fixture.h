#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dltool/command_file.h"
#include "dltool/dl_globals.h"
#include "dltool/file_handler.h"
#include "dltool/setup_defaults.h"
#include "dltool/timeout_test.h"
#include "dltool/usb_port_manager.h"
#include "dltool/usb_port_object.h"
#include "platform/dispatcher.h"
#include "portmgr/port_table.h"
#include "tests/dltool/dl_state_fixture.h"
#include "tests/dltool/fixture_text.h"
#include "tests/dltool/usb_port_table.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_usb_backend.h"
#include "usb/usb_settings.h"

namespace dltest {

// The main window's 100 ms timer: posts the time-out test to the main thread each time the fake
// clock has moved on by 100 ms.
class MainTimer {
public:
    explicit MainTimer(testsupport::FakeClock& clock)
        : dispatcher_(platform::dispatcher()), thread_([this, &clock] {
              int64_t next = clock.nowMs() + kTickMs;
              while (!stop_) {
                  if (clock.nowMs() >= next) {
                      next = clock.nowMs() + kTickMs;
                      dispatcher_.post(RunTimeoutTest);
                  }
                  std::this_thread::sleep_for(std::chrono::microseconds(50));
              }
          }) {}
    ~MainTimer() {
        stop_ = true;
        thread_.join();
    }
    MainTimer(const MainTimer&) = delete;
    MainTimer& operator=(const MainTimer&) = delete;

    static constexpr int64_t kTickMs = 100;

private:
    platform::Dispatcher& dispatcher_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A download tool with its defaults, fake time and its USB port open on an in-memory printer.
class DownloadToolUsbTest : public DownloadToolTest {
protected:
    static constexpr const char* kDevicePath =
        "\\\\?\\usb#vid_1f7e&pid_m420#5&1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

    DownloadToolUsbTest() {
        usb.useClock(&time.clock);
        usb.addInterface(kDevicePath);
        UsbSettings settings = UsbSettings::downloadTool();
        settings.backendFactory = usb.factory();
        setUsbSettings(settings);
        dltest::clearUsbPorts();
        SetDefaultConfiguration();
        OpenRetries = 1;
        InitEventFlags();
        EXPECT_TRUE(dlcomm::ConfigureDevices()) << PortErrText;
    }
    ~DownloadToolUsbTest() override {
        dltest::clearUsbPorts();
        setUsbSettings(UsbSettings::printerUtility());
    }

    // Everything written to the printer, in one string.
    std::string sent() const { return dltest::allWritten(usb); }

    // The replies the printer gives, one read each, in order.
    void reply(const std::vector<std::string>& replies) {
        for (const std::string& bytes : replies)
            usb.queueRead({bytes});
    }

    bool shown(const std::string& line) const { return dltest::hasLine(statusLines(), line); }

    // Runs `lines` as the command file `name` in the program folder, as the Send button does in
    // Script mode.
    void runScript(const std::vector<std::string>& lines, const std::string& name = "main.txt") {
        writeScript(name, lines);
        InitEventFlags();
        PortBusy = true;
        LoopLevel = 0;
        FileActive = false;
        DownloadMode = 1;
        ProcessCommandFile(home.file(name));
    }

    void writeScript(const std::string& name, const std::vector<std::string>& lines) {
        home.write(name, dltest::crlfLines(lines));
    }

    std::string statusRecords() const { return testsupport::TempFolder::read(home.file("DLStatus.txt")); }

    // Cancel pressed once the fake clock has moved `ms` on.
    void cancelAfter(int64_t ms) { cancel_ = std::make_unique<CancelLater>(time, ms); }

    testsupport::FakeTime time;
    testsupport::FakeUsb usb;

private:
    // Posts the Cancel button's work to the main thread once the fake clock has reached a time.
    class CancelLater {
    public:
        CancelLater(testsupport::FakeTime& time, int64_t ms)
            : thread_([this, &time, at = time.clock.nowMs() + ms] {
                  while (!stop_ && time.clock.nowMs() < at)
                      std::this_thread::sleep_for(std::chrono::microseconds(50));
                  if (!stop_)
                      time.dispatcher->post([] { Abort = true; });
              }) {}
        ~CancelLater() {
            stop_ = true;
            thread_.join();
        }

    private:
        std::atomic<bool> stop_{false};
        std::thread thread_;
    };
    std::unique_ptr<CancelLater> cancel_;
};

} // namespace dltest
