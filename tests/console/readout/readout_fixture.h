#pragma once
#include <functional>
#include <string>
#include <vector>

#include "console/readout/config_readout.h"
#include "console/readout/readout_state.h"
#include "console/readout/readout_window.h"
#include "tests/script/engine_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

// A read-out window that keeps its list items and answers with the check boxes the test set.
class FakeReadOutWindow : public ConfigReadOutWindow {
public:
    void AddStatusItem(const std::string& item) override { items.push_back(item); }
    int StatusItemCount() const override { return static_cast<int>(items.size()); }
    void RemoveStatusItem(int index) override { items.erase(items.begin() + index); }
    void SelectStatusItem(int index) override { selected = index; }
    void ClearStatus() override { items.clear(); }
    bool SaveTicked() const override { return save; }
    bool PrintTicked() const override { return print; }
    void ShowSaveFileDialog() override {
        ++saveDialogs;
        if (onSaveDialog)
            onSaveDialog();
    }
    void ShowMessageBox(const std::string& text) override { messageBoxes.push_back(text); }

    bool save = false;
    bool print = false;
    std::function<void()> onSaveDialog;

    std::vector<std::string> items;
    int selected = -1;
    int saveDialogs = 0;
    std::vector<std::string> messageBoxes;
};

// The engine on fake time with the read-out installed, its window a fake and the program
// folder a temporary one.
class ReadOutTest : public EngineTest {
protected:
    ReadOutTest() {
        resetReadOutState();
        InstallConfigReadOut(readOut);
    }
    ~ReadOutTest() override { resetReadOutState(); }

    // Writes a definition file into the program folder: [QZTYPE] with the given keys (none when
    // empty), and [NVRAM] with NumLines (left out when empty) and NV1, NV2, ... Returns its path.
    std::string writeDefinitionFile(const std::string& name, const std::string& qzType,
                                    const std::string& qzFile, const std::string& numLines,
                                    const std::vector<std::string>& lines) {
        std::string text = "[QZTYPE]\r\n";
        if (!qzType.empty())
            text += "QZ=" + qzType + "\r\n";
        if (!qzFile.empty())
            text += "QZFILE=" + qzFile + "\r\n";
        text += "\r\n[NVRAM]\r\n";
        if (!numLines.empty())
            text += "NumLines=" + numLines + "\r\n";
        for (size_t i = 0; i < lines.size(); ++i)
            text += "NV" + std::to_string(i + 1) + "=" + lines[i] + "\r\n";
        return home.write(name, text);
    }

    // Opens the read-out as the console does for port 1 with the given line.
    void openReadOut(const std::string& definitionFile, const std::string& qzFile,
                     const std::string& printerName = "M410") {
        ConfigDefFile = definitionFile;
        ConfigQzFile = qzFile;
        ConfigPort = 1;
        ConfigPrinterName = printerName;
        ConfigPortLine = PortCfg(1);
    }

    testsupport::TempFolder home;
    testsupport::ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
    FakeReadOutWindow window;
    FakeReadOutWindow* shownWindow = &window; // what the read-out finds as its window
    ConfigReadOut readOut{[this]() -> ConfigReadOutWindow& { return *shownWindow; }};
};
