#pragma once
#include <string>
#include <vector>

#include "script/capture_counter.h"
#include "script/script_interpreter.h"
#include "script/script_windows.h"
#include "tests/script/engine_fixture.h"
#include "tests/support/shown_lines.h"
#include "tests/support/temp_folder.h"

// Script windows that record what scripts ask of them.
class RecordingScriptWindows : public ScriptWindows {
public:
    int PortListIndex() override { return selected; }
    void SetPortListIndex(int index) override {
        selected = index;
        selections.push_back(index);
    }
    void Beep() override { ++beeps; }

    int selected = -1;
    std::vector<int> selections;
    int beeps = 0;
};

// The engine with the script interpreter installed and a folder for script files.
class ScriptTest : public EngineTest {
protected:
    ScriptTest() {
        InstallScriptInterpreter();
        setScriptWindows(&scriptWindows);
        resetCaptureCounter();
    }
    ~ScriptTest() override { setScriptWindows(nullptr); }

    // Empties the engine's state and the console for the next case of a table; the ports
    // have to be added again.
    void restart() {
        resetEngineAndPorts();
        InstallScriptInterpreter();
        console.list.items.clear();
    }

    // Writes a script file into the folder; its path.
    std::string script(const std::string& name, const std::string& text) const {
        return folder.write(name, text);
    }

    // Starts `path` on the port as the console does and makes passes until it has ended;
    // false when it is still running after `limit` passes.
    bool run(const std::string& path, int port = 1, int limit = 2000) {
        RunScript(port, false, path);
        return finish(port, limit);
    }

    bool finish(int port = 1, int limit = 2000) {
        return passUntil([port] { return !portWork(port).ScriptActive; }, limit);
    }

    // The console items that `lines` make: each line in pieces of 55 characters.
    static std::vector<std::string> pieces(const std::vector<std::string>& lines) {
        return testsupport::shownPieces(lines);
    }

    testsupport::TempFolder folder;
    RecordingScriptWindows scriptWindows;
};
