/*
 * A fixture that runs the engine in real time against a simulated printer. The constructor points
 * COM1 at a pty's slave side through devices.ini in a temporary home folder, and has the printer
 * serve the master side. openPort can then open "COM1" for real and register it as port 1.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine_state/port_state.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_table.h"
#include "ports/serial_port.h"
#include "tests/script/engine_fixture.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/fake_status_list.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

// The engine on real time against a simulated printer behind a pty that stands for COM1.
class PrinterOverPty : public ::testing::Test {
protected:
    PrinterOverPty() {
        resetEngineAndPorts();
        home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
        printer.servePty(pty.masterFd());
    }
    ~PrinterOverPty() override {
        // Port 1 is closed before the ports are reset, and the printer is stopped last, once
        // nothing writes to the pty.
        if (PortCollection.count() > 0)
            PortCollection.item(1)->CloseComm();
        resetEngineAndPorts();
        printer.stop();
    }

    // Opens the serial port and makes it port 1.
    bool openPort() {
        auto port = std::make_shared<clsRS232>();
        if (!port->OpenComm("COM1"))
            return false;
        PortCfg.assign({"COM1, 115200, DTR, ON"});
        NumPorts = 1;
        PortCollection.add("COM1", port, 1);
        return true;
    }

    testsupport::TempFolder home;
    // Declared after home because members are built in declaration order, and this one reads
    // home.path().
    testsupport::ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    testsupport::CapturedConsole console;
};
