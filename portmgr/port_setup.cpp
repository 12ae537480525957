/*
 * Backs the port setup dialog. It keeps an editable copy of the port lines, loaded from PortCfg,
 * and keeps PortCollection in step as lines are added, edited, removed or switched. Each user
 * request runs under BusyScope, so a request arriving while another runs is dropped; this can
 * happen during the pause of a TCP open. Objects sit at their line's position, so inserting or
 * removing a line in the middle tears down the objects from that point and rebuilds them in their
 * new places. The list reaches PortCfg only through Remember or WriteBack. Messages go to a status
 * list cut into fixed-width pieces.
 */
#include "portmgr/port_setup.h"

#include <algorithm>

#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "portmgr/dialog_values.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_line.h"
#include "portmgr/port_manager.h"
#include "portmgr/port_switching.h"
#include "portmgr/port_table.h"
#include "portmgr/startup_ini.h"

using platform::upperAscii;

namespace {

std::string firstChars(const std::string& text, size_t count) { return text.substr(0, count); }

// A text no longer than count comes back whole.
std::string lastChars(const std::string& text, size_t count) {
    return text.size() > count ? text.substr(text.size() - count) : text;
}

// Whether a list entry stands for the device of a description: they have the same device key
// ("COM1", "LPT2", "USB, N", "USB, P"). The TCP client is one device whatever its address, as
// its port object is: a TCP description always names the TCP entry.
bool sameDevice(const std::string& entry, const std::string& description) {
    // An empty key means an unknown kind, so two unknown lines are never the same device.
    const std::string key = deviceKey(entry);
    return !key.empty() && key == deviceKey(description);
}

// The entry with its final "ON" turned to "OFF".
std::string switchedOff(const std::string& entry) {
    // Lines that do not end in ON come back unchanged; "LPT1, ON" becomes "LPT1, OFF".
    return lineIsOn(entry) ? entry.substr(0, entry.size() - 2) + "OFF" : entry;
}

void trapInto(PortSetupEditor& editor, const char* heading) {
    editor.ShowStatus(platform::trappedErrorText(heading));
}

} // namespace

const std::vector<std::string>& setupDeviceItems() {
    // These are display names. AddDeviceItem tells them apart by their first three letters, so
    // "Ethernet" is matched as ETH.
    static const std::vector<std::string> items = {
        "COM1", "COM2", "USB Native", "USB Printer Class", "Ethernet", "LPT1", "COM3", "COM4",
        "COM5", "COM6", "COM7", "COM8", "COM9", "LPT2", "LPT3"};
    return items;
}

// Marks the editor busy for the life of a request; a request that comes while another runs
// finds it taken and does nothing.
class PortSetupEditor::BusyScope {
public:
    // entered_ is false when the editor was already busy; the destructor then leaves the flag to
    // the scope that set it.
    explicit BusyScope(PortSetupEditor& editor) : editor_(editor), entered_(!editor.busy_) {
        editor_.busy_ = true;
    }
    ~BusyScope() {
        if (entered_)
            editor_.busy_ = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    bool entered() const { return entered_; }

private:
    PortSetupEditor& editor_;
    bool entered_;
};

void PortSetupEditor::select(int index) {
    // Any index out of range, including -1, leaves nothing selected.
    selected_ = index >= 0 && index < static_cast<int>(entries_.size()) ? index : -1;
}

void PortSetupEditor::insertEntry(int index, std::string line) {
    entries_.insert(entries_.begin() + index, std::move(line));
}

bool PortSetupEditor::Pick(int index) {
    // Picking is refused while a request runs, so the selection a running request reads cannot be
    // moved by the user meanwhile.
    if (busy_)
        return false;
    select(index);
    return true;
}

void PortSetupEditor::Load() {
    const BusyScope scope(*this);
    if (!scope.entered())
        return;
    entries_.clear();
    // Never reads past the stored table, even when NumPorts gives more lines than PortCfg holds.
    const int count = std::min<int>(NumPorts, PortCfg.size());
    for (int port = 1; port <= count; ++port)
        entries_.push_back(PortCfg(port));
    select(entries_.empty() ? -1 : 0);
}

void PortSetupEditor::AddDeviceItem(const std::string& item) {
    const BusyScope scope(*this);
    if (!scope.entered())
        return;
    try {
        // Dispatches on the first three letters. COM asks for serial settings, the two USB items
        // map to fixed line texts, Ethernet asks for an address, and LPT is added as named; any
        // other item does nothing.
        const std::string kind = upperAscii(firstChars(item, 3));
        if (kind == "COM")
            askSerialSettings(item);
        else if (kind == "USB")
            AddConfiguration(upperAscii(item) == "USB NATIVE" ? "USB, NATIVE" : "USB, PRINTER CLASS");
        else if (kind == "ETH")
            askTcpAddress(", ");
        else if (kind == "LPT")
            AddConfiguration(item);
    } catch (...) {
        trapInto(*this, "frmSetup lstComDevice Error ");
    }
}

void PortSetupEditor::EditSelected() {
    const BusyScope scope(*this);
    if (!scope.entered() || selected_ < 0)
        return;
    try {
        // Only COM and TCP entries can be edited; a COM entry is edited under its four-character
        // key, and other kinds ignore the request.
        const std::string entry = entries_[static_cast<size_t>(selected_)];
        const PortKind kind = portKind(entry);
        if (kind == PortKind::Com)
            askSerialSettings(deviceKey(entry));
        else if (kind == PortKind::Tcp)
            askTcpAddress(",");
    } catch (...) {
        trapInto(*this, "frmSetup lstPortStatus Error ");
    }
}

void PortSetupEditor::askSerialSettings(const std::string& name) {
    // Cleared first, so a dialog closed without OK leaves the setting and the list untouched.
    DlgOk = false;
    // The ComSettings entry is changed in place, and only on OK. The line is then rebuilt from the
    // dialog values: COM1 with 9600 and XON gives "COM1, 9600, XON".
    ComSetting& setting = comSettingOf(name);
    DlgBaud = setting.Baud;
    DlgFlow = setting.Flow;
    dialogs_.ShowSerialDialog();
    if (!DlgOk)
        return;
    setting.Baud = DlgBaud;
    setting.Flow = DlgFlow;
    AddConfiguration(name + ", " + DlgBaud + ", " + DlgFlow);
}

void PortSetupEditor::askTcpAddress(const char* portSeparator) {
    DlgOk = false;
    dialogs_.ShowTcpDialog();
    if (!DlgOk)
        return;
    // The globals change before the list does; OpenTcp reads them when the client is opened.
    TcpAddr = DlgIpAddr;
    TcpPort = DlgIpPort;
    AddConfiguration("TCP, " + DlgIpAddr + portSeparator + DlgIpPort);
}

void PortSetupEditor::AddConfiguration(const std::string& description) {
    try {
        // The selection is saved because the scan below moves it to each entry in turn.
        const int s = selected_;
        const int count = static_cast<int>(entries_.size());
        bool duplicate = false;
        for (int i = 0; i < count; ++i) {
            select(i);
            const std::string entry = entries_[static_cast<size_t>(i)];
            const std::string key = deviceKey(entry);
            if (sameDevice(entry, description)) {
                // A device that is there already: its settings change. A serial port takes
                // them from the description; a TCP client is given the entry as it stands, as
                // an open one keeps that address.
                const PortKind kind = portKind(description);
                if (kind == PortKind::Com || kind == PortKind::Tcp) {
                    // These are the entry's last two characters, "ON" or "FF", handed to the
                    // update routine as the line's state.
                    const std::string state = lastChars(entry, 2);
                    const bool updated = kind == PortKind::Com
                                             ? UpdateCom(description, state, i + 1)
                                             : UpdateTcp(entry, state, i + 1);
                    if (updated)
                        UpdateConfiguration(description, i + 1);
                    else
                        ShowStatus(PortErrText);
                    // A matched COM or TCP entry always ends the request here, so no new line is
                    // added for it.
                    return;
                }
                // Any other kind found again is refused, but only after the port-count check
                // below.
                duplicate = true;
                break;
            }
            // The two USB interfaces exclude each other: a new line for one is refused while the
            // other's entry is in the list.
            if (key == kNativeUsbKey && description == "USB, PRINTER CLASS") {
                ShowStatus("Please delete Native USB Device");
                ShowStatus("before adding Printer Class Device");
                return;
            }
            if (key == kPrinterClassUsbKey && description == "USB, NATIVE") {
                ShowStatus("Please delete Printer Class USB Device");
                ShowStatus("before adding Native Mode USB Device");
                return;
            }
        }
        // The limit is checked before the duplicate, so a full list reports the limit even for a
        // device already present.
        if (count >= MaxPorts) {
            ShowStatus("Exceeded number of ports permitted.");
            ShowStatus("Please remove a port before adding one.");
            return;
        }
        if (duplicate) {
            ShowStatus("Port or device already defined.");
            return;
        }
        select(s);
        // The line is appended only when the list is empty or its last entry is selected. With
        // nothing selected (s = -1) it goes in at the top.
        if (count > 0 && s < count - 1) {
            // Inserted after the selected entry: the objects from there on are made again in
            // their new places.
            select(s + 1);
            // The objects from the insertion point on are removed first; if that fails, the list
            // is left without the new line.
            if (!RemoveDevices())
                return;
            // New lines always start OFF, so the rebuild makes their object without opening it.
            insertEntry(s + 1, description + ", OFF");
            select(s + 1);
            // This rebuilds from the selected new line to the end. Its result is not checked;
            // failures show as status lines and as entries turned OFF.
            AddDevices();
            return;
        }
        entries_.push_back(description + ", OFF");
        const int last = static_cast<int>(entries_.size()) - 1;
        select(last);
        // The new object goes at position count + 1, one past the last line.
        if (!AddDevice(entries_.back(), last + 1)) {
            ShowStatus(PortErrText);
            ShowStatus("Add device failed");
        }
    } catch (...) {
        trapInto(*this, "frmSetup AddConfiguration Error ");
    }
}

void PortSetupEditor::UpdateConfiguration(const std::string& description, int position) {
    try {
        std::string& entry = entries_.at(static_cast<size_t>(position - 1));
        // The old state is kept, so an ON entry edited to new settings stays ON in the list.
        entry = description + (upperAscii(lastChars(entry, 2)) == "ON" ? ", ON" : ", OFF");
        select(position - 1);
    } catch (...) {
        trapInto(*this, "frmSetup Update Configuration Error ");
    }
}

bool PortSetupEditor::RemoveDevices() {
    try {
        // With nothing selected, the teardown starts at the first entry.
        const int s = std::max(selected_, 0);
        const int count = static_cast<int>(entries_.size());
        for (int i = s; i < count; ++i) {
            select(i);
            const std::string entry = entries_[static_cast<size_t>(i)];
            // A line whose object could not be made has nothing to tear down.
            if (PortCollection.keyAt(i + 1).empty())
                continue;
            // An ON line is closed before its object is removed.
            if (lineIsOn(entry) && !ClosePort(entry, i + 1)) {
                ShowStatus(PortErrText);
                ShowStatus("Close Port failed during remove devices");
                // The list stays as it was, so the objects already taken down come back.
                rebuild(s, i);
                select(i);
                return false;
            }
            if (!RemoveDevice(entry, i + 1)) {
                ShowStatus(PortErrText);
                ShowStatus("Remove device failed");
                // Entry i was closed here but keeps its object, so the rebuild runs through i and
                // reopens it too.
                rebuild(s, i + 1);
                select(i);
                return false;
            }
        }
        select(s);
        return true;
    } catch (...) {
        trapInto(*this, "frmSetup Remove Devices Error ");
        return false;
    }
}

bool PortSetupEditor::AddDevices() {
    try {
        const int s = selected_;
        // rebuild makes objects only where a position is empty, and it opens each ON entry in the
        // range.
        const bool done = rebuild(std::max(s, 0), static_cast<int>(entries_.size()));
        select(s);
        return done;
    } catch (...) {
        trapInto(*this, "frmSetup Add Devices Error ");
        return false;
    }
}

// Makes the objects of entries from..to-1 that are missing and opens those whose entry is ON.
// An entry whose object cannot be made or opened is shown OFF; the others go on.
bool PortSetupEditor::rebuild(int from, int to) {
    bool done = true;
    for (int i = from; i < to; ++i) {
        select(i);
        std::string& entry = entries_[static_cast<size_t>(i)];
        if (PortCollection.keyAt(i + 1).empty() && !AddDevice(entry, i + 1)) {
            ShowStatus(PortErrText);
            ShowStatus("Add device failed");
            // The entry shows OFF because no object stands behind it.
            entry = switchedOff(entry);
            done = false;
            continue;
        }
        if (lineIsOn(entry) && !OpenPort(entry, i + 1)) {
            ShowStatus(PortErrText);
            ShowStatus("Open Port failed during add devices");
            // The entry is marked OFF, so a later RemoveDevices removes its object without closing
            // a port that never opened.
            entry = switchedOff(entry);
            done = false;
        }
    }
    return done;
}

void PortSetupEditor::RemoveConfiguration() {
    const BusyScope scope(*this);
    if (!scope.entered() || selected_ < 0)
        return;
    try {
        const int s = selected_;
        if (!RemoveDevices())
            return;
        // The entry is erased only after every object from s on is gone, including the removed
        // entry's own object.
        entries_.erase(entries_.begin() + s);
        const int count = static_cast<int>(entries_.size());
        if (count == 0) {
            select(-1);
        } else if (s == count) {
            select(s - 1);
        } else {
            // The entries after it moved up a place: their objects move with them.
            select(s);
            AddDevices();
        }
    } catch (...) {
        trapInto(*this, "frmSetup Update Configuration Error ");
    }
}

void PortSetupEditor::SwitchOn() { switchSelected(true); }

void PortSetupEditor::SwitchOff() { switchSelected(false); }

void PortSetupEditor::switchSelected(bool on) {
    const BusyScope scope(*this);
    if (!scope.entered() || selected_ < 0)
        return;
    try {
        const int index = selected_;
        const std::string entry = entries_[static_cast<size_t>(index)];
        // Switching on needs a line ending in OFF, and switching off one ending in ON; any other
        // entry is ignored.
        if (on ? !lineIsOff(entry) : !lineIsOn(entry))
            return;
        const std::string line =
            on ? entry.substr(0, entry.size() - 3) + "ON" : switchedOff(entry);
        if (on ? OpenPort(line, index + 1) : ClosePort(line, index + 1)) {
            // The entry changes only after the port really opened or closed.
            entries_[static_cast<size_t>(index)] = line;
            select(index);
        } else {
            // The port stays as it was, and the user is told why.
            ShowStatus(PortErrText);
        }
    } catch (...) {
        trapInto(*this, on ? "frmSetup On Button Error " : "frmSetup Off Button Error ");
    }
}

void PortSetupEditor::writeBackTable() {
    // The count is stored as int16_t.
    NumPorts = static_cast<int16_t>(entries_.size());
    PortCfg.assign(entries_);
    // Leaves the last entry selected, or nothing when the list is empty (select(-1)).
    select(static_cast<int>(entries_.size()) - 1);
}

void PortSetupEditor::Remember() {
    const BusyScope scope(*this);
    if (!scope.entered())
        return;
    try {
        writeBackTable();
        SaveCommConfiguration();
        // An empty SaveErrText after the save is reported as success.
        ShowStatus(SaveErrText.empty() ? "Configuration update complete" : SaveErrText);
    } catch (...) {
        trapInto(*this, "frmSetup btnRemember Error ");
    }
}

// This also answers false when another request holds the editor.
bool PortSetupEditor::WriteBack() {
    const BusyScope scope(*this);
    if (!scope.entered())
        return false;
    try {
        writeBackTable();
        return true;
    } catch (...) {
        trapInto(*this, "frmSetup Exit Button Error ");
        return false;
    }
}

void PortSetupEditor::ClearStatus() { status_.clear(); }

void PortSetupEditor::ShowStatus(const std::string& text) {
    try {
        if (text.empty())
            status_.emplace_back("  ");
        // A long message is cut into pieces of kSetupStatusPieceLength characters, each shown as
        // its own line.
        for (size_t start = 0; start < text.size(); start += kSetupStatusPieceLength)
            status_.push_back(text.substr(start, kSetupStatusPieceLength));
    } catch (...) {
        // A status line that cannot be shown is left out.
    }
}
