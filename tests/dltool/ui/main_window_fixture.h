#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QListWidget>

#include "dltool/dl_globals.h"
#include "dltool/ui/main_window.h"
#include "platform/paths.h"
#include "tests/dltool/dl_state_fixture.h"
#include "tests/dltool/usb_port_table.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_usb_backend.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "usb/usb_settings.h"

namespace dluitest {

// The download tool's main window on fresh shared state: its program folder and its settings
// store in temporary folders, fake time, and a USB printer in memory. The window is made and
// loaded by load(); the end of the program and message boxes are recorded.
class MainWindowTest : public ::testing::Test {
protected:
    static constexpr const char* kDevicePath =
        "\\\\?\\usb#vid_1f7e&pid_m420#5&1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

    MainWindowTest() {
        platform::Paths::setProgramName("tarvik");
        dltest::resetSharedState();
        dltest::clearUsbPorts();
        usb.useClock(&time.clock);
        usb.addInterface(kDevicePath);
        UsbSettings settings = UsbSettings::downloadTool();
        settings.backendFactory = usb.factory();
        setUsbSettings(settings);
    }
    ~MainWindowTest() override {
        form.reset();
        dltest::clearUsbPorts();
        setUsbSettings(UsbSettings::printerUtility());
        dltest::resetSharedState();
    }

    frmMain& load(const std::string& commandLine = "") {
        form = std::make_unique<frmMain>(ProgramVersion{1, 2, 3}, commandLine,
                                         [this](int code) { exits.push_back(code); });
        form->messageBox = [this](const std::string& text) { messages.push_back(text); };
        form->Form_Load();
        return *form;
    }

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

    // Everything written to the printer, in one string.
    std::string sent() const {
        std::string all;
        for (const std::string& write : usb.writes())
            all += write;
        return all;
    }

    std::string statusRecords() const { return testsupport::TempFolder::read(home.file("DLStatus.txt")); }

    testsupport::TempFolder home;
    testsupport::ScopedEnv homeVariable{"TARVIK_HOME", home.path()};
    testsupport::TempFolder settingsStore;
    testsupport::ScopedEnv settingsVariable{"XDG_CONFIG_HOME", settingsStore.path()};
    testsupport::FakeTime time;
    testsupport::FakeUsb usb;
    std::vector<int> exits;
    std::vector<std::string> messages;
    std::unique_ptr<frmMain> form;
};

// How often `text` occurs in `all`.
inline int occurrences(const std::string& all, const std::string& text) {
    int count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        ++count;
    return count;
}

} // namespace dluitest
