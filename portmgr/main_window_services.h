#pragma once
#include <cstdint>

// What the port manager and the engine ask of the printer utility's windows: the main window
// (frmMain) and the start-up window (frmStartup). The windows install their implementation at
// start-up; until then there is none and the calls are skipped. Tests install a fake.
class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // frmMain: fills the port list again from PortCfg(1..NumPorts), keeping its selection.
    virtual void UpdatePortDisp() = 0;

    // frmMain: with bSec set, gives in giSecChannel the port number of the first line of the port
    // list that is a TCP server line ("No defined TCP Port" on the console when there is none).
    virtual void GetSetIndex(bool bSec, int16_t& giSecChannel) = 0;

    // frmStartup: arms the link watchdog of `port` (1..6) to fire `ms` milliseconds from now.
    virtual void InitializeTimeout(int16_t port, int32_t ms) = 0;

    // frmStartup: whether the link watchdog of `port` is armed or between its close and its
    // reopen. Windows without a watchdog recover no link.
    virtual bool LinkRecoveryUnderWay(int16_t /*port*/) const { return false; }
};

// The installed windows; nullptr before they are up.
MainWindowServices* mainWindowServices();
void setMainWindowServices(MainWindowServices* services);
