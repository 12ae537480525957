/*
 * Gives each download-tool test fresh global state and fake main and setup windows that record
 * what the core asks of them instead of drawing anything. DownloadToolTest sets the program name,
 * resets the state, then points MainForm and SetupForm at its fakes. Its destructor clears both
 * pointers before resetting again, so no global keeps pointing at a destroyed window. The program
 * folder lives in a temporary folder named by an environment variable for the test's lifetime, and
 * statusLines exposes what Display put in the fake status list.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dltool/dl_globals.h"
#include "dltool/dl_windows.h"
#include "platform/paths.h"
#include "tests/support/fake_status_list.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace dltest {

// The main and setup windows as the core sees them, recording what it asked of them.
class FakeMainWindow : public DownloadMainWindow {
public:
    StatusList& lstUtilityStatus() override { return status; }
    void Minimize() override { minimized = true; }
    void DisableButton(const std::string& controlName) override { disabled.push_back(controlName); }
    // Setting and appending both count as one show of the response.
    void SetTxtResponse(const std::string& text) override {
        response = text;
        ++responseShows;
    }
    void AppendTxtResponse(const std::string& text) override {
        response += text;
        ++responseShows;
    }
    void UpdatePortDisp() override { portLabels.push_back(PortSetting); }
    void InitializeTimerCount() override { ++timerRestarts; }
    void SetMousePointer(int pointer) override { mousePointers.push_back(pointer); }
    void MsgBox(const std::string& text) override { messageBoxes.push_back(text); }

    testsupport::FakeStatusList status;
    bool minimized = false;
    std::vector<std::string> disabled;
    std::string response;
    int responseShows = 0;
    std::vector<std::string> portLabels; // PortSetting at each UpdatePortDisp
    int timerRestarts = 0;
    std::vector<int> mousePointers;
    std::vector<std::string> messageBoxes;
};

class FakeSetupWindow : public DownloadSetupWindow {
public:
    void SetChkOPOS(int value) override { chkOPOS.push_back(value); }
    void CommonBtnOn(bool bPassIndex, int Index) override { switchedOn.push_back({bPassIndex, Index}); }
    void CommonBtnOff() override { ++switchedOff; }
    void ComOff() override { ++comOffs; }
    // The baud answer is whatever selectedBaud holds, 115200 unless a test changes it.
    std::string cboomBaud() const override { return selectedBaud; }

    std::vector<int> chkOPOS; // every value set, in order
    std::vector<std::pair<bool, int>> switchedOn;
    int switchedOff = 0;
    int comOffs = 0;
    std::string selectedBaud = "115200";
};

// A download tool with fresh shared state, its program folder in a temporary folder and fake
// windows installed.
class DownloadToolTest : public ::testing::Test {
protected:
    DownloadToolTest() {
        platform::Paths::setProgramName("tarvik");
        resetDownloadToolState();
        MainForm = &mainWindow;
        SetupForm = &setupWindow;
    }
    ~DownloadToolTest() override {
        MainForm = nullptr;
        SetupForm = nullptr;
        resetDownloadToolState();
    }

    const std::vector<std::string>& statusLines() const { return mainWindow.status.items; }

    testsupport::TempFolder home;
    // Members are built in declaration order, so home exists before its path is put in the
    // variable.
    testsupport::ScopedEnv homeVariable{"TARVIK_HOME", home.path()};
    FakeMainWindow mainWindow;
    FakeSetupWindow setupWindow;
};

} // namespace dltest
