// Why an unattended run failed: a script that stops records the file and line it stopped on and
// the failure that stopped its port, whatever the console showed after it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console_line/run_exit.h"
#include "engine_state/port_state.h"
#include "portmgr/startup_ini.h"
#include "script/engine_procedures.h"
#include "tests/script/script_fixture.h"

namespace {

class RunFailure : public ScriptTest {
protected:
    RunFailure() { ForgetRunFailure(); }
    ~RunFailure() override { ForgetRunFailure(); }

    // Runs `path` in auto mode to its end; the program's end is counted instead of done.
    void runUnattended(const std::string& path) {
        AutoMode = true;
        engineProcedures().UnloadMainForm = [this] { ++unloads; };
        ASSERT_TRUE(run(path));
    }

    int unloads = 0;
};

TEST_F(RunFailure, TheReasonIsTheFailureThatStoppedThePortAndTheLineItStoppedOn) {
    const struct {
        const char* name;
        std::function<void(testsupport::FakePort&)> printer;
        const char* script;
        int line;
        const char* failure;
    } cases[] = {
        // The console shows "Attempting to reconnect" after the write error.
        {"a refused write",
         [](testsupport::FakePort& p) {
             p.writeSucceeds = false;
             p.failureText = "Write Error: 121";
         },
         "[HEX\n1B 40\n[HEX\n1B 41\n", 2, "Write Error: 121"},
        {"a failed read",
         [](testsupport::FakePort& p) {
             p.replyTo("\x10\x04\x01", {"\x16"});
             p.readError = "clsRS232, ReadComm Error: 995";
         },
         "[WAI\nRCVT (1) 10 04 01\n[HEX\n1B 40\n", 2, "clsRS232, ReadComm Error: 995"},
        // A delay that is refused shows no line of its own.
        {"a refused delay", [](testsupport::FakePort&) {}, "[MES\nwaiting\n[DEL\nsoon\n", 4,
         "Invalid delay value: soon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        ForgetRunFailure();
        unloads = 0;
        c.printer(*addPort(1));
        const std::string path = script("job.txt", c.script);
        runUnattended(path);
        EXPECT_EQ(unloads, 1);
        EXPECT_EQ(RecordedRunExit(), RunExit::Failed);
        EXPECT_EQ(RecordedRunFailure(),
                  "script " + path + " stopped on line " + std::to_string(c.line) + ": " + c.failure);
    }
}

TEST_F(RunFailure, ANestedFileThatStopsIsNamedWithItsOwnLine) {
    addPort(1);
    const std::string inner = script("inner.txt", "[HEX\n1B 42\n[DEL\nsoon\n");
    runUnattended(script("job.txt", "[HEX\n1B 40\n[CON\ninner.txt\n[HEX\n1B 41\n"));
    EXPECT_EQ(RecordedRunFailure(), "script " + inner + " stopped on line 4: Invalid delay value: soon");
}

TEST_F(RunFailure, AFollowUpFailureDoesNotReplaceTheOneThatStoppedThePort) {
    addPort(1);
    const std::string path = script("job.txt", "[HEX\n1B 40\n[DEL\n50\n");
    RunScript(1, false, path);
    passes(3);
    portWork(1).stop("TCP connection closed");
    portWork(1).stop("Operator requested cancel");
    AutoMode = true;
    engineProcedures().UnloadMainForm = [this] { ++unloads; };
    ASSERT_TRUE(finish());
    EXPECT_EQ(RecordedRunFailure(), "script " + path + " stopped on line 4: TCP connection closed");
}

TEST_F(RunFailure, ACaptureFileThatCannotBeOpenedFailsTheRunOnceTheScriptHasEnded) {
    const auto own = addPort(1);
    folder.write("afile", "not a folder");
    const std::string path = script("job.txt", "[UTI\nSETU FILO afile\\cap.bin\n[HEX\n1B 41\n");
    runUnattended(path);
    // The script went on: what follows the line reached the printer.
    EXPECT_EQ(own->writes, std::vector<std::string>{"\x1B\x41"});
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(RecordedRunExit(), RunExit::Failed);
    const std::string reason = RecordedRunFailure();
    EXPECT_TRUE(reason.starts_with("script " + path + " failed on line 2: capture file ")) << reason;
    EXPECT_NE(reason.find("cap.bin: Open File Error: "), std::string::npos) << reason;
}

TEST_F(RunFailure, AFailedWaitOnTheSecondPortStopsTheScriptThatWaits) {
    // The script's wait of line 4 runs on port 2, the server line; nobody can cancel it.
    const struct {
        const char* name;
        std::function<void(testsupport::FakePort&)> client;
        int64_t silenceMs; // how long the test lets pass with nothing from the client
        const char* failure;
    } cases[] = {
        {"a refused write",
         [](testsupport::FakePort& p) {
             p.writeSucceeds = false;
             p.failureText = "TCP Write Socket Error10057";
         },
         0, "Port 2: TCP Write Socket Error10057"},
        {"a failed read",
         [](testsupport::FakePort& p) {
             p.replyTo("\x10", {"\x16"});
             p.readError = "TCP connection closed";
         },
         0, "Port 2: TCP connection closed"},
        {"no reply", [](testsupport::FakePort&) {}, 25001, "Port 2: Time out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        ForgetRunFailure();
        unloads = 0;
        const auto own = addPort(1);
        c.client(*addPort(2, "SERVER, 127.0.0.1, 9100, ON"));
        windows.serverPort = 2;
        AutoMode = true;
        engineProcedures().UnloadMainForm = [this] { ++unloads; };
        const std::string path = script("job.txt", "[UTI\nCOMM SEC\n[WAI\nRCVT (1) 10\n[UTI\nCOMM PRI\n[HEX\n1B 41\n");
        RunScript(1, false, path);
        passes(20);
        time.clock.advance(c.silenceMs);
        ASSERT_TRUE(finish());
        EXPECT_EQ(unloads, 1);
        EXPECT_EQ(RecordedRunExit(), RunExit::Failed);
        EXPECT_EQ(RecordedRunFailure(), "script " + path + " stopped on line 4: " + c.failure);
        EXPECT_TRUE(own->writes.empty());
    }
}

} // namespace
