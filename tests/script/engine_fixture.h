#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine_state/port_state.h"
#include "platform/dispatcher.h"
#include "portmgr/main_window_services.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_line.h"
#include "portmgr/port_table.h"
#include "portmgr/startup_ini.h"
#include "script/engine_pass.h"
#include "script/engine_procedures.h"
#include "script/response_box.h"
#include "script/response_waits.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_port.h"
#include "tests/support/fake_status_list.h"

// Empties the engine's state, the port table, the start-up settings and the installed procedures.
inline void resetEngineAndPorts() {
    resetEngineState();
    resetResponseWaits();
    engineProcedures() = {};
    PortCollection.clear();
    resetPortTable();
    resetStartupSettings();
}

// Makes engine passes on real time until `done` holds; false when it still does not after `ms`.
inline bool passEngineUntil(int ms, const std::function<bool()>& done) {
    return platform::dispatcher().waitFor(ms, [&] {
        RunEnginePass();
        return done();
    });
}

// Queues an expect line and a status line on `port` the way a script's status section does.
inline void queueStatusLine(int port, const std::string& expected, const std::string& statusLine) {
    SetPortString(port, expected);
    ASSERT_TRUE(SetResponseCheck(port, statusLine));
    QueueWrite(port, WaitOutputBytes);
    QueueReply(port, ExpectedCount, ExpectedCount, STOP_R_NUM);
    portWork(port).StatusCheckPending = true;
}

// Windows that record what the engine asks of them.
class RecordingWindows : public MainWindowServices {
public:
    void UpdatePortDisp() override {
        if (onRedraw)
            onRedraw();
    }
    void GetSetIndex(bool bSec, int16_t& giSecChannel) override {
        if (bSec && serverPort != 0)
            giSecChannel = serverPort;
    }
    void InitializeTimeout(int16_t port, int32_t ms) override { watchdogs.emplace_back(port, ms); }
    bool LinkRecoveryUnderWay(int16_t port) const override { return recovering.count(port) > 0; }

    std::vector<std::pair<int, int>> watchdogs; // (port, milliseconds)
    std::set<int> recovering; // ports whose link the watchdog is recovering
    int16_t serverPort = 0; // what GetSetIndex finds; 0: no server line
    std::function<void()> onRedraw;
};

class RecordingResponseBox : public ResponseBox {
public:
    std::string Text() const override { return text; }
    size_t TextLength() const override { return text.size(); }
    void SetText(const std::string& value) override {
        text = value;
        ++updates;
    }
    void AppendText(const std::string& more) override {
        text += more;
        ++updates;
    }
    std::string text;
    int updates = 0;
};

// The engine on fake time, with fake ports, a captured console and recording windows. Every
// test starts and ends with the engine's state, the port table and the procedures empty.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        resetEngineAndPorts();
        setMainWindowServices(&windows);
        setResponseBox(&box);
    }
    ~EngineTest() override {
        resetEngineAndPorts();
        setMainWindowServices(nullptr);
        setResponseBox(nullptr);
    }

    // Gives port `port` the line `line` and a fake port object; the lines before it that have
    // none yet are serial lines that are off.
    std::shared_ptr<testsupport::FakePort> addPort(int port, const std::string& line = {}) {
        std::vector<std::string> lines = PortCfg.lines();
        while (static_cast<int>(lines.size()) < port)
            lines.push_back("COM" + std::to_string(lines.size() + 1) + ", 115200, DTR, OFF");
        lines[static_cast<size_t>(port - 1)] =
            line.empty() ? "COM" + std::to_string(port) + ", 115200, DTR, ON" : line;
        PortCfg.assign(lines);
        NumPorts = static_cast<int16_t>(lines.size());
        auto fake = std::make_shared<testsupport::FakePort>();
        PortCollection.add(deviceKey(lines[static_cast<size_t>(port - 1)]), fake,
                           port);
        return fake;
    }

    void passes(int n) {
        for (int i = 0; i < n; ++i)
            RunEnginePass();
    }

    // Passes until `done` holds; false when it still does not after `limit` passes.
    bool passUntil(const std::function<bool()>& done, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            RunEnginePass();
        }
        return done();
    }

    // All console items run together: a long line is shown in pieces of 55 characters.
    std::string shown() const {
        std::string text;
        for (const std::string& piece : console.list.items)
            text += piece;
        return text;
    }

    static PortWorkEntry& work(int port) { return portWork(port); }
    static ScriptRecord& record(int port) { return portRecord(port); }

    testsupport::FakeTime time;
    testsupport::CapturedConsole console;
    RecordingWindows windows;
    RecordingResponseBox box;
};
