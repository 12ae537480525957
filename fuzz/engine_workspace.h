#pragma once
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "console_line/console_line_writer.h"
#include "fuzz/dropped_lines.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/instant_time.h"
#include "portmgr/main_window_services.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_line.h"
#include "portmgr/port_table.h"
#include "script/response_box.h"
#include "tests/script/engine_fixture.h"

// The engine for the fuzz targets of a printer's replies: instant time, the tests' recording
// windows and response box, a console that drops its lines, and a temporary folder that is
// removed when the run ends. Port 1 is a serial line on a fake port object.
class EngineWorkspace {
public:
    static constexpr int kPort = 1;

    EngineWorkspace() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "replyfuzzXXXXXX").string();
        check(mkdtemp(pattern.data()) != nullptr);
        folder = pattern;
        setMainWindowServices(&windows_);
        setResponseBox(&box);
        consoleOutputs().lstStatus = &console_;
    }
    ~EngineWorkspace() {
        PortCollection.clear();
        setMainWindowServices(nullptr);
        setResponseBox(nullptr);
        consoleOutputs().lstStatus = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    EngineWorkspace(const EngineWorkspace&) = delete;
    EngineWorkspace& operator=(const EngineWorkspace&) = delete;

    // The engine's state, the port table, the start-up settings and the procedures as at the
    // start of the program, and a new `Port` as port 1.
    template <class Port>
    std::shared_ptr<Port> freshEngine() {
        resetEngineAndPorts();
        windows_.watchdogs.clear();
        box = RecordingResponseBox();
        PortCfg.assign({kPortLine});
        NumPorts = 1;
        auto port = std::make_shared<Port>();
        PortCollection.add(deviceKey(kPortLine), port, kPort);
        return port;
    }

    std::string file(const std::string& name) const { return folder + "/" + name; }

    InstantTime time;
    RecordingResponseBox box;
    std::string folder;

private:
    static constexpr const char* kPortLine = "COM1, 115200, DTR, ON";

    RecordingWindows windows_;
    DroppedLines console_;
};
