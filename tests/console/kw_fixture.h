#pragma once
#include <string>
#include <vector>

#include "console/console_procedures.h"
#include "console/kw_console.h"
#include "platform/paths.h"
#include "script/response_box.h"
#include "tests/script/engine_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

// The console as a KW page sees it: it records what the page put into its controls at each send.
class FakeKwConsole : public KwConsole {
public:
    struct Send {
        int commandsLeft;
        std::string command;
        std::string inCount;
        std::string file;
    };

    int PortListIndex() override { return listIndex; }
    void SetCommandsLeft(int twips) override { commandsLeft = twips; }
    void SetCommandText(const std::string& text) override { command = text; }
    void SetInCountText(const std::string& text) override { inCount = text; }
    void SetFileText(const std::string& text) override { file = text; }
    std::string ResponseText() override { return responseBox() ? responseBox()->Text() : ""; }
    void AccessToSendCmd() override { sends.push_back({commandsLeft, command, inCount, file}); }

    int listIndex = 0; // port 1
    int commandsLeft = 1440;
    std::string command;
    std::string inCount;
    std::string file;
    std::vector<Send> sends;
};

// The engine on fake time with fake ports (EngineTest), in a program folder of its own, with a
// fake console and the lines and message boxes a page would show.
class KwTest : public EngineTest {
protected:
    KwTest() {
        platform::Paths::setProgramName("pelcor");
        ConfigListFile.clear();
    }
    ~KwTest() override { ConfigListFile.clear(); }

    void writeSuPrinters(const std::string& text) const { home.write("SuPrinters.ini", text); }

    PageLine pageLine() {
        return [this](const std::string& line) { lines.push_back(line); };
    }

    testsupport::TempFolder home;
    testsupport::ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
    FakeKwConsole kwConsole;
    std::vector<std::string> lines;
    std::vector<std::string> boxes;
};
