/*
 * Maps each port line to a per-kind add, remove, open or close routine and runs it against
 * PortCollection. Every exception is caught and turned into a false result, with the reason in
 * PortErrText. Add routines make an object through the port factory and place it at the line's
 * position. Open routines fetch the object by position, except TCP, which looks it up by key after
 * a pause; close routines fetch by key. A line's object must be added before it can be opened.
 * ConfigureDevices drives the start-up pass: add, then open when ON, and a failed line is switched
 * OFF.
 */
#include "portmgr/port_manager.h"

#include <memory>

#include "engine_state/port_state.h"
#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_factory.h"
#include "portmgr/port_line.h"
#include "portmgr/port_switching.h"
#include "portmgr/port_table.h"
#include "portmgr/serial_settings.h"

namespace {

constexpr const char* kUnknownDeviceType = "Unknown Device Type";
constexpr int64_t kTcpOpenPauseMs = 1000;

// Always returns false, so a routine can record its reason and return in one statement.
bool failWith(const std::string& reason) {
    PortErrText = reason;
    return false;
}

// Every caller calls this from inside a catch block; the heading names the routine in the recorded
// text.
bool trapped(const char* heading) { return failWith(platform::trappedErrorText(heading)); }

// A port line past the ports that can be used has no port behind it.
bool notServed(int port) {
    // displayNumber supplies the blank after "Port", so port 7 reads "Port 7 not available: ...".
    return failWith("Port" + displayNumber(port) + " not available: at most " + std::to_string(kMaxPorts) +
                    " ports can be used");
}

bool addPort(PortKind kind, const std::string& key, int port, const char* heading) {
    try {
        // The object is made before add runs, and add throws in three cases: a null object from an
        // unknown kind, a taken key, or an occupied position. Each lands in the catch as a false
        // result.
        PortCollection.add(key, makePort(kind), port);
        return true;
    } catch (...) {
        return trapped(heading);
    }
}

bool removePort(const std::string& key, const char* heading) {
    try {
        // A key with no object makes remove throw, which is reported here as a failed remove.
        PortCollection.remove(key);
        return true;
    } catch (...) {
        return trapped(heading);
    }
}

} // namespace

std::vector<std::string> ConfigureFailures;

bool ConfigureDevices() {
    bool result = true;
    ConfigureFailures.clear();
    try {
        // Read once, so a change to NumPorts while a TCP open waits does not move the loop's end.
        const int count = NumPorts;
        for (int i = 1; i <= count; ++i) {
            // Each failed line's reason is copied at once, because the routines for the next line
            // overwrite PortErrText.
            if (!AddDevice(PortCfg(i), i)) {
                ConfigureFailures.push_back(PortErrText);
                // No object stands behind the line, so it cannot be on.
                if (lineIsOn(PortCfg(i)))
                    OnToOff(i);
                result = false;
                continue;
            }
            // The open runs only once the object exists at position i; PortCfg(i) is read again
            // here rather than cached.
            if (lineIsOn(PortCfg(i)) && !OpenPort(PortCfg(i), i)) {
                ConfigureFailures.push_back(PortErrText);
                OnToOff(i);
                result = false;
            }
        }
        return result;
    } catch (...) {
        trapped("modComm ConfigureDevices Error ");
        ConfigureFailures.push_back(PortErrText);
        return false;
    }
}

bool AddDevice(const std::string& line, int port) {
    try {
        // The port number is checked before anything else, so a line past the served ports fails
        // without touching the collection.
        if (!isPortNumber(port))
            return notServed(port);
        const std::string key = deviceKey(line);
        switch (portKind(line)) {
        case PortKind::Com:
            return AddCom(key, port);
        case PortKind::Usb:
            return AddUsb(key, port);
        case PortKind::Lpt:
            return AddLpt(key, port);
        case PortKind::Tcp:
        case PortKind::Server:
            // Client and server share AddTcp but are keyed "TCP" and "SER", so one of each can be
            // in the collection at once.
            return AddTcp(key, port);
        case PortKind::Unknown:
            break;
        }
        return failWith(kUnknownDeviceType);
    } catch (...) {
        return trapped("modComm AddDevice Error ");
    }
}

bool RemoveDevice(const std::string& line, int port) {
    try {
        const std::string key = deviceKey(line);
        // Unlike AddDevice there is no port-number check; removal goes by key alone.
        switch (portKind(line)) {
        case PortKind::Com:
            return RemoveCom(key, port);
        case PortKind::Usb:
            return RemoveUsb(key, port);
        case PortKind::Lpt:
            return RemoveLpt(key, port);
        case PortKind::Tcp:
        case PortKind::Server:
            return RemoveTcp(key, port);
        case PortKind::Unknown:
            break;
        }
        return failWith(kUnknownDeviceType);
    } catch (...) {
        return trapped("modComm RemoveDevice Error ");
    }
}

bool OpenPort(const std::string& line, int port) {
    try {
        if (!isPortNumber(port))
            return notServed(port);
        const std::string key = deviceKey(line);
        bool opened = false;
        switch (portKind(line)) {
        case PortKind::Com:
            opened = OpenComm(key, port);
            break;
        case PortKind::Usb:
            opened = OpenUsb(key, port);
            break;
        case PortKind::Lpt:
            opened = OpenLpt(key, port);
            break;
        case PortKind::Tcp:
            opened = OpenTcp(key, port);
            break;
        case PortKind::Server:
            // The server passes its whole line, because OpenTcp takes the server's address and
            // port from it; the other kinds pass only their key.
            opened = OpenTcp(line, port);
            break;
        case PortKind::Unknown:
            // This returns before the prefix below is added, so the unknown-kind message carries
            // no port number.
            return failWith(kUnknownDeviceType);
        }
        if (!opened)
            PortErrText = "Port:" + displayNumber(port) + ".  " + PortErrText;
        return opened;
    } catch (...) {
        return trapped("modComm OpenPort Error ");
    }
}

bool ClosePort(const std::string& line, int) {
    try {
        // Passed by reference to every close routine; only the USB and TCP routines hand it on to
        // ReadShutdown.
        int32_t stopCode = STOP_R_FORCE;
        const std::string key = deviceKey(line);
        switch (portKind(line)) {
        case PortKind::Com:
            return CloseCom(key, stopCode);
        case PortKind::Usb:
            return CloseUsb(key, stopCode);
        case PortKind::Lpt:
            return CloseLpt(key, stopCode);
        case PortKind::Tcp:
        case PortKind::Server:
            return CloseTcp(key, stopCode);
        case PortKind::Unknown:
            break;
        }
        return failWith(kUnknownDeviceType);
    } catch (...) {
        return trapped("modComm ClosePort Error ");
    }
}

bool AddCom(const std::string& key, int port) {
    return addPort(PortKind::Com, key, port, "modComm Add COM Error ");
}

bool AddUsb(const std::string& key, int port) {
    return addPort(PortKind::Usb, key, port, "modComm Add USB Error ");
}

bool AddTcp(const std::string& key, int port) {
    return addPort(PortKind::Tcp, key, port, "modComm Add TCP Error ");
}

// Unlike the other add routines, this one keeps the object so it can set the rate straight after
// the object is placed.
bool AddLpt(const std::string& key, int port) {
    try {
        auto object = makePort(PortKind::Lpt);
        PortCollection.add(key, object, port);
        setParallelRate(*object);
        return true;
    } catch (...) {
        return trapped("modComm Add LPT Error ");
    }
}

// The port argument is not used; objects are removed by key.
bool RemoveCom(const std::string& key, int) { return removePort(key, "modComm Remove COM Error "); }

bool RemoveUsb(const std::string& key, int) { return removePort(key, "modComm Remove USB Error "); }

bool RemoveTcp(const std::string& key, int) { return removePort(key, "modComm Remove TCP Error "); }

bool RemoveLpt(const std::string& key, int) { return removePort(key, "modComm Remove LPT Error "); }

bool OpenComm(const std::string& key, int port) {
    std::shared_ptr<PortInterface> object;
    bool opened = false;
    try {
        // For an adaptor, the name given to OpenComm is the key with an "x" appended.
        const bool adaptor = key == UsbAdaptor1 || key == UsbAdaptor2;
        object = PortCollection.item(port);
        if (!object->OpenComm(adaptor ? key + "x" : key))
            return failWith(object->LastError());
        // Set once the port is open, so the catch closes only a port that this call opened.
        opened = true;
        if (!putSerialSettings(settingsRecordOf(*object), comSettingOf(key)))
            PortErrText = key + " - Invalid flow control parameter";
        object->ConfigureComm();
        return true;
    } catch (...) {
        trapped("modComm OpenComm Error ");
        if (opened)
            object->CloseComm();
        return false;
    }
}

bool OpenUsb(const std::string& key, int port) {
    try {
        const auto object = PortCollection.item(port);
        if (!object->OpenComm(key))
            return failWith(key + " Open error: \r\n" + object->LastError());
        return true;
    } catch (...) {
        return trapped("modComm Open USB Error ");
    }
}

bool OpenTcp(std::string nameOrServerLine, int) {
    try {
        platform::dispatcher().waitFor(kTcpOpenPauseMs, nullptr);
        // Looked up only now: the wait served the window system, which may have changed the
        // collection meanwhile.
        std::shared_ptr<PortInterface> object;
        std::string target;
        if (portKind(nameOrServerLine) == PortKind::Server) {
            // The state tail follows the last comma, so cutting there keeps kind, address and
            // port: a server line ending ", ON" opens without that tail.
            const size_t lastComma = nameOrServerLine.rfind(',');
            if (lastComma == std::string::npos)
                throw platform::RuntimeError(platform::kInvalidProcedureCall);
            // The server object is always looked up under "SER", whatever the case of its line.
            object = PortCollection.item("SER");
            target = nameOrServerLine.substr(0, lastComma);
        } else {
            object = PortCollection.item(nameOrServerLine);
            // The client ignores its line and uses the global address and port, which the setup
            // editor fills from the TCP dialog.
            target = TcpAddr + ", " + TcpPort;
        }
        if (!object->OpenComm(target))
            return failWith(object->LastError());
        return true;
    } catch (...) {
        return trapped("modComm Open TCP Error ");
    }
}

bool OpenLpt(const std::string& key, int port) {
    try {
        const auto object = PortCollection.item(port);
        // The rate is set again before each open, as it is when the object is added.
        setParallelRate(*object);
        if (!object->OpenComm(key))
            return failWith(object->LastError());
        return true;
    } catch (...) {
        return trapped("modComm Open LPT Error ");
    }
}

bool CloseCom(const std::string& key, int32_t&) {
    try {
        PortCollection.item(key)->CloseComm();
        return true;
    } catch (...) {
        return trapped("modComm CloseCom Error ");
    }
}

bool CloseUsb(const std::string& key, int32_t& stopCode) {
    try {
        const auto object = PortCollection.item(key);
        // deviceKey of a USB key gives the key back upper-cased, so this picks out the
        // printer-class interface; the native interface goes straight to ReadShutdown.
        if (deviceKey(key) == kPrinterClassUsbKey && !object->ReadStopped())
            return failWith("Unable to close port because Read is active");
        // A shutdown or close failure is recorded but the routine still returns true; when both
        // fail, the close's text is the one left.
        if (!object->ReadShutdown(stopCode))
            PortErrText = object->LastError();
        if (!object->CloseComm())
            PortErrText = object->LastError();
        return true;
    } catch (...) {
        return trapped("modComm Close USB Error ");
    }
}

bool CloseTcp(const std::string& key, int32_t& stopCode) {
    try {
        const auto object = PortCollection.item(key);
        // The server skips ReadShutdown. For both client and server, the close's own result is not
        // checked.
        if (!platform::equalsIgnoringCase(key, "SER") && !object->ReadShutdown(stopCode))
            PortErrText = object->LastError();
        object->CloseComm();
        return true;
    } catch (...) {
        return trapped("modComm Close TCP Error ");
    }
}

bool CloseLpt(const std::string& key, int32_t&) {
    try {
        const auto object = PortCollection.item(key);
        // Of the close routines, only this one answers false when the close itself fails.
        if (!object->CloseComm())
            return failWith(object->LastError());
        return true;
    } catch (...) {
        return trapped("modComm Close LPT Error ");
    }
}
