#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_state/port_state.h"
#include "portmgr/main_window_services.h"
#include "portmgr/port_factory.h"
#include "tests/portmgr/port_table_fixture.h"
#include "tests/portmgr/scripted_port.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_status_list.h"

// Main-window services that record what they are asked; a redraw runs `onRedraw`.
class FakeWindows : public MainWindowServices {
public:
    void UpdatePortDisp() override {
        ++redraws;
        if (onRedraw)
            onRedraw();
    }
    void GetSetIndex(bool, int16_t&) override {}
    void InitializeTimeout(int16_t, int32_t) override {}

    int redraws = 0;
    std::function<void()> onRedraw;
};

// The port manager with scripted ports in place of the port classes, fake time, a captured
// console and fake windows.
class PortManagerTest : public PortTableTest {
protected:
    PortManagerTest() {
        setPortMaker([this](PortKind kind) {
            auto port = std::make_shared<ScriptedPort>();
            if (prepare)
                prepare(kind, *port);
            made.push_back(port);
            return port;
        });
        setMainWindowServices(&windows);
        resetEngineState();
    }
    ~PortManagerTest() override {
        PortCollection.clear();
        setMainWindowServices(nullptr);
        setPortMaker(nullptr);
    }

    // The scripted port at `position` of the collection.
    static ScriptedPort& portAt(int position) {
        return static_cast<ScriptedPort&>(*PortCollection.item(position));
    }

    testsupport::FakeTime time;
    testsupport::CapturedConsole console;
    FakeWindows windows;
    std::function<void(PortKind, ScriptedPort&)> prepare; // runs on every new port
    std::vector<std::shared_ptr<ScriptedPort>> made;
};
