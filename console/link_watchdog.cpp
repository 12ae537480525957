#include "console/link_watchdog.h"

#include <string>

#include "console_line/console_line_writer.h"
#include "platform/clock.h"
#include "platform/runtime_error.h"
#include "portmgr/port_line.h"
#include "portmgr/port_manager.h"
#include "portmgr/port_switching.h"
#include "portmgr/port_table.h"
#include "ports/port_interface.h"
#include "script/link_restart.h"

namespace {

int64_t now() { return platform::clock().nowMs(); }

// What the watchdog needs to know of a port line's kind.
struct LinkKind {
    std::string name;  // handed to the port manager: the line's device key
    std::string label; // shown before " open"
    const char* word;  // of the give-up line
    int32_t reopenMs;
};

// Nothing for a line the watchdog leaves alone (a TCP server line).
bool linkKind(const std::string& line, LinkKind& kind) {
    const std::string key = deviceKey(line);
    switch (portKind(line)) {
    case PortKind::Com:
        kind = {key, key, "COM", LinkWatchdog::kSerialReopenMs};
        return true;
    case PortKind::Lpt:
        kind = {key, key, "LPT", LinkWatchdog::kParallelReopenMs};
        return true;
    case PortKind::Usb:
        kind = {key, "USB", "USB", LinkWatchdog::kUsbReopenMs};
        return true;
    case PortKind::Tcp:
        kind = {key, "TCP", "TCP", LinkWatchdog::kTcpReopenMs};
        return true;
    default:
        return false;
    }
}

} // namespace

void LinkWatchdog::Reset() { watch_ = {}; }

void LinkWatchdog::InitializeTimeout(int port, int32_t ms) {
    if (!isPortNumber(port))
        return;
    PortWatch& watch = watch_[static_cast<size_t>(port)];
    if (!watch.closeStage && !watch.reopenStage) {
        watch.closeStage = true;
        watch.retries = 0;
    }
    watch.deadline = now() + ms;
    watch.armed = true;
}

bool LinkWatchdog::RecoveryUnderWay(int port) const {
    if (!isPortNumber(port))
        return false;
    const PortWatch& watch = watch_[static_cast<size_t>(port)];
    return watch.armed || watch.closeStage || watch.reopenStage;
}

bool LinkWatchdog::ServiceDuePorts() {
    bool served = false;
    if (held_)
        return served;
    for (int port = 1; port <= kMaxPorts; ++port) {
        PortWatch& watch = watch_[static_cast<size_t>(port)];
        if (!watch.armed || now() < watch.deadline)
            continue;
        watch.armed = false;
        TimeoutCleanup(port);
        served = true;
    }
    return served;
}

void LinkWatchdog::TimeoutCleanup(int port) {
    try {
        PortWatch& watch = watch_.at(static_cast<size_t>(port));
        if (watch.closeStage && !watch.reopenStage)
            closeStep(port, watch);
        else if (!watch.closeStage && watch.reopenStage)
            reopenStep(port, watch);
    } catch (...) {
        DisplayLine(platform::trappedErrorText("frmStartup, Timeout cleanup Error: "));
    }
}

void LinkWatchdog::closeStep(int port, PortWatch& watch) {
    if (PortWork[static_cast<size_t>(port)].WritePending) {
        // The engine has not yet handed the port the write that armed the close (a reset queued
        // while another port's wait held the engine): it goes out first, the close comes at the
        // next tick.
        InitializeTimeout(port, 0);
        return;
    }
    // A copy: closing serves the window system, which may change the table meanwhile.
    const std::string line = PortCfg(port);
    LinkKind kind;
    if (!linkKind(line, kind)) {
        watch.closeStage = false;
        LinkRestartEnded(port, true, std::string()); // the link was left as it was
        return;
    }
    watch.closeStage = false;
    watch.reopenStage = true;
    int32_t stopCode = STOP_R_FORCE;
    bool closed = true; // a USB link is left open: its object is opened again as it stands
    switch (portKind(line)) {
    case PortKind::Com:
        closed = CloseCom(kind.name, stopCode);
        break;
    case PortKind::Lpt:
        closed = CloseLpt(kind.name, stopCode);
        break;
    case PortKind::Tcp:
        closed = CloseTcp(kind.name, stopCode);
        break;
    default:
        break;
    }
    if (!closed) {
        DisplayLine(PortErrText);
        // The recovery is over; the next arming starts a new one with a close.
        watch.reopenStage = false;
        LinkRestartEnded(port, false, PortErrText);
        return;
    }
    OnToOff(port);
    InitializeTimeout(port, kind.reopenMs);
}

void LinkWatchdog::reopenStep(int port, PortWatch& watch) {
    const std::string line = PortCfg(port);
    LinkKind kind;
    if (!linkKind(line, kind)) {
        watch.reopenStage = false;
        LinkRestartEnded(port, true, std::string());
        return;
    }
    bool opened = false;
    switch (portKind(line)) {
    case PortKind::Com:
        opened = OpenComm(kind.name, port);
        break;
    case PortKind::Usb:
        opened = OpenUsb(kind.name, port);
        break;
    case PortKind::Tcp:
        opened = OpenTcp(kind.name, port);
        break;
    case PortKind::Lpt:
        opened = OpenLpt(kind.name, port);
        break;
    default:
        break;
    }
    if (opened) {
        OffToOn(port);
        DisplayLine(kind.label + " open");
        watch.reopenStage = false;
        LinkRestartEnded(port, true, std::string());
        return;
    }
    const std::string failure = PortErrText;
    DisplayLine(failure);
    if (watch.retries >= kRetries) {
        const std::string givenUp = std::string("Unable to re-establish ") + kind.word + " Link";
        DisplayLine(givenUp);
        // Given up: the port stays OFF, and the next arming starts a new recovery with a close.
        watch.reopenStage = false;
        watch.retries = 0;
        LinkRestartEnded(port, false, givenUp + ": " + failure);
        return;
    }
    ++watch.retries;
    InitializeTimeout(port, kRetryMs);
}
