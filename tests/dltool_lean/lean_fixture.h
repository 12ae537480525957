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
#include "dltool/setup_defaults.h"
#include "dltool/timeout_test.h"
#include "dltool/tool_procedures.h"
#include "dltool_lean/lean_procedures.h"
#include "dltool_lean/lean_windows.h"
#include "dltool_lean/usb_module.h"
#include "tests/dltool/dl_state_fixture.h"
#include "tests/dltool/fixture_text.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_usb_backend.h"

namespace leantest {

inline constexpr const char* kPrinterPath =
    "\\\\?\\usb#vid_1f7e&pid_m420#5&1#{c12127c7-8258-4929-8574-4278b946cd69}";
inline const std::string kWritePipe = std::string(kPrinterPath) + "\\PIPE01";
inline const std::string kReadPipe = std::string(kPrinterPath) + "\\PIPE00";

// The lean setup window's own controls as the core sees them.
class FakeLeanSetupWindow : public LeanSetupWindow {
public:
    void ConfigurePorts() override { ++configured; }
    void SetChkUSB(int value) override { chkUSB.push_back(value); }

    int configured = 0;
    std::vector<int> chkUSB; // every value set, in order
};

// Sets Abort, as the Cancel button does, once the fake clock has reached a time.
class CancelAt {
public:
    CancelAt(testsupport::FakeTime& time, int64_t atMs)
        : thread_([this, &time, atMs] {
              while (!stop_ && time.clock.nowMs() < atMs)
                  std::this_thread::sleep_for(std::chrono::microseconds(50));
              if (!stop_)
                  time.dispatcher->post([] { Abort = true; });
          }) {}
    ~CancelAt() {
        stop_ = true;
        thread_.join();
    }
    CancelAt(const CancelAt&) = delete;
    CancelAt& operator=(const CancelAt&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The lean build's core with its procedures installed, its defaults, fake windows, fake time and
// one in-memory printer on the native-driver interface.
class LeanTest : public ::testing::Test {
protected:
    LeanTest() {
        platform::Paths::setProgramName("kelvor");
        resetDownloadToolState();
        MainForm = &mainWindow;
        SetupForm = &setupWindow;
        LeanSetupForm = &leanSetup;
        InstallLeanProcedures();
        SetUsbModuleBackend(usb.factory());
        usb.addInterface(kPrinterPath);
        SetDefaultConfiguration();
        OpenRetries = 1;
        InitEventFlags();
    }
    ~LeanTest() override {
        toolProcedures() = fullToolProcedures();
        SetUsbModuleBackend(platform::makeUsbBackend);
        MainForm = nullptr;
        SetupForm = nullptr;
        LeanSetupForm = nullptr;
        resetDownloadToolState();
    }

    const std::vector<std::string>& statusLines() const { return mainWindow.status.items; }

    bool shown(const std::string& line) const { return dltest::hasLine(statusLines(), line); }

    // Everything written to the printer, in one string.
    std::string sent() const { return dltest::allWritten(usb); }

    // Runs `lines` as a command file in the program folder, as the Send button does in Script mode.
    void runScript(const std::vector<std::string>& lines) {
        home.write("main.txt", dltest::crlfLines(lines));
        InitEventFlags();
        PortBusy = true;
        LoopLevel = 0;
        FileActive = false;
        DownloadMode = 1;
        ProcessCommandFile(home.file("main.txt"));
    }

    std::string statusRecords() const { return testsupport::TempFolder::read(home.file("DLStatus.txt")); }

    testsupport::TempFolder home;
    testsupport::ScopedEnv homeVariable{"KELVOR_HOME", home.path()};
    testsupport::FakeTime time;
    testsupport::FakeUsb usb;
    dltest::FakeMainWindow mainWindow;
    dltest::FakeSetupWindow setupWindow;
    FakeLeanSetupWindow leanSetup;
};

} // namespace leantest
