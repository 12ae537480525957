#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QListWidget>

#include "dltool/dl_globals.h"
#include "dltool/tool_procedures.h"
#include "dltool_lean/lean_procedures.h"
#include "dltool_lean/ui/lean_main_window.h"
#include "dltool_lean/ui/lean_setup_window.h"
#include "dltool_lean/usb_module.h"
#include "platform/paths.h"
#include "tests/dltool/dl_state_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_usb_backend.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace leanuitest {

// The lean build's main window on fresh shared state with the lean procedures installed: its
// program folder and settings store in temporary folders, fake time, and a printer in memory
// on the native-driver interface. The window is made and loaded by load(); the end of the
// program and message boxes are recorded.
class LeanWindowTest : public ::testing::Test {
protected:
    static constexpr const char* kPrinterPath =
        "\\\\?\\usb#vid_1f7e&pid_m420#5&1#{c12127c7-8258-4929-8574-4278b946cd69}";

    LeanWindowTest() {
        platform::Paths::setProgramName("kelvor");
        dltest::resetSharedState();
        InstallLeanProcedures();
        usb.addInterface(kPrinterPath);
        SetUsbModuleBackend(usb.factory());
    }
    ~LeanWindowTest() override {
        form.reset();
        toolProcedures() = fullToolProcedures();
        SetUsbModuleBackend(platform::makeUsbBackend);
        dltest::resetSharedState();
    }

    frmMainLean& load(const std::string& commandLine = "") {
        form = std::make_unique<frmMainLean>(ProgramVersion{1, 2, 3}, commandLine,
                                             [this](int code) { exits.push_back(code); });
        form->messageBox = [this](const std::string& text) { messages.push_back(text); };
        form->Form_Load();
        return *form;
    }

    frmSetupLean& setup() const { return dynamic_cast<frmSetupLean&>(*form->setupForm()); }

    // Writes a configuration or command file into the program folder, lines ending in CR LF.
    std::string write(const std::string& name, const std::vector<std::string>& lines) const {
        std::string content;
        for (const std::string& line : lines)
            content += line + "\r\n";
        return home.write(name, content);
    }

    std::vector<std::string> statusLines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < form->lstUtilityStatusBox->count(); ++i)
            lines.push_back(form->lstUtilityStatusBox->item(i)->text().toStdString());
        return lines;
    }

    bool shown(const std::string& line) const {
        for (const std::string& item : statusLines())
            if (item == line)
                return true;
        return false;
    }

    std::string statusRecords() const { return testsupport::TempFolder::read(home.file("DLStatus.txt")); }

    testsupport::TempFolder home;
    testsupport::ScopedEnv homeVariable{"KELVOR_HOME", home.path()};
    testsupport::TempFolder settingsStore;
    testsupport::ScopedEnv settingsVariable{"XDG_CONFIG_HOME", settingsStore.path()};
    testsupport::FakeTime time;
    testsupport::FakeUsb usb;
    std::vector<int> exits;
    std::vector<std::string> messages;
    std::unique_ptr<frmMainLean> form;
};

} // namespace leanuitest
