#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_table.h"
#include "portmgr/startup_ini.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

// A program folder of its own (PELCOR_HOME) and the port table as the program starts with it.
class PortTableTest : public ::testing::Test {
protected:
    PortTableTest() : home_("PELCOR_HOME", folder.path()) {
        platform::Paths::setProgramName("pelcor");
        resetPorts();
        MaxPorts = 1;
    }
    ~PortTableTest() override { resetPorts(); }

    static void resetPorts() {
        PortCollection.clear();
        resetPortTable();
        resetStartupSettings();
    }

    // Puts `lines` in the table as the start-up reader would.
    static void setTable(const std::vector<std::string>& lines) {
        PortCfg.assign(lines);
        NumPorts = static_cast<int16_t>(lines.size());
    }

    std::string writeStartupIni(const std::string& text) { return folder.write("Startup.ini", text); }

    testsupport::TempFolder folder;

private:
    testsupport::ScopedEnv home_;
};
