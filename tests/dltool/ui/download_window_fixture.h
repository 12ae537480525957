#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QListWidget>

#include "dltool/ui/main_window.h"
#include "tests/dltool/fixture_text.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_usb_backend.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace dluitest {

// A download tool main window (`Form`: the full or the lean build's) with its program folder,
// named by `homeVariable`, and its settings store in temporary folders, fake time and a USB
// printer in memory. The window is made and loaded by load(); the end of the program and
// message boxes are recorded. Each build's fixture sets up its own shared state around it.
template <typename Form>
class DownloadWindowTest : public ::testing::Test {
protected:
    explicit DownloadWindowTest(const char* homeVariableName)
        : homeVariable{homeVariableName, home.path()} {}

    Form& load(const std::string& commandLine = "") {
        form = std::make_unique<Form>(ProgramVersion{1, 2, 3}, commandLine,
                                      [this](int code) { exits.push_back(code); });
        form->messageBox = [this](const std::string& text) { messages.push_back(text); };
        form->Form_Load();
        return *form;
    }

    // Writes a configuration or command file into the program folder, lines ending in CR LF.
    std::string write(const std::string& name, const std::vector<std::string>& lines) const {
        return home.write(name, dltest::crlfLines(lines));
    }

    std::vector<std::string> statusLines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < form->lstUtilityStatusBox->count(); ++i)
            lines.push_back(form->lstUtilityStatusBox->item(i)->text().toStdString());
        return lines;
    }

    bool shown(const std::string& line) const { return dltest::hasLine(statusLines(), line); }

    std::string statusRecords() const { return testsupport::TempFolder::read(home.file("DLStatus.txt")); }

    testsupport::TempFolder home;
    testsupport::ScopedEnv homeVariable;
    testsupport::TempFolder settingsStore;
    testsupport::ScopedEnv settingsVariable{"XDG_CONFIG_HOME", settingsStore.path()};
    testsupport::FakeTime time;
    testsupport::FakeUsb usb;
    std::vector<int> exits;
    std::vector<std::string> messages;
    std::unique_ptr<Form> form;
};

} // namespace dluitest
