#pragma once
#include <string>
#include <vector>

// The work of the port setup window, without the window: a working copy of the port table (its
// list of defined devices), the status lines it shows, and every change the user makes to them.
// Main thread only.
//
// The port objects follow the list at every change: adding, removing, switching and changing the
// settings of a device create, delete, open and close the objects in PortCollection at once, so
// that entry k of the list (from 0) is port line k + 1 and the object at position k + 1 is its
// own (a position stays empty when the line's object could not be made). A device inserted or
// removed in the middle tears down the objects from there to the end and builds them again in
// list order. PortCfg and NumPorts follow the list only on WriteBack (Remember Configuration,
// OK); Startup.ini only on Remember Configuration.
//
// Opening a TCP port waits while it serves the window system; a request that comes meanwhile
// (a second click) is refused, so one change always finishes before the next begins.

// The setting dialogs, shown modally. They take and give their values through the dialog values
// (portmgr/dialog_values.h) and leave DlgOk set when they were confirmed.
class SetupDialogs {
public:
    virtual ~SetupDialogs() = default;
    virtual void ShowSerialDialog() = 0; // baud rate and flow control: DlgBaud, DlgFlow
    virtual void ShowTcpDialog() = 0;    // address and port: DlgIpAddr, DlgIpPort
};

// The devices that can be added, in the order the window lists them.
const std::vector<std::string>& setupDeviceItems();

// How many characters of a status text go into one status line.
inline constexpr size_t kSetupStatusPieceLength = 42;

class PortSetupEditor {
public:
    explicit PortSetupEditor(SetupDialogs& dialogs) : dialogs_(dialogs) {}

    // The working list and its selected entry (-1: none).
    const std::vector<std::string>& entries() const { return entries_; }
    int selected() const { return selected_; }
    // The status lines, oldest first.
    const std::vector<std::string>& statusLines() const { return status_; }
    // The user picks entry `index` of the list; refused (false) while a change is under way.
    bool Pick(int index);

    // Fills the list from PortCfg(1..NumPorts) and selects the first entry.
    void Load();
    // Adds the device of a device-list item ("COM3", "USB Native", "Ethernet", "LPT2", ...),
    // asking for its settings first where it has any.
    void AddDeviceItem(const std::string& item);
    // Asks for new settings of the selected COM or TCP entry and applies them.
    void EditSelected();
    // Opens the selected entry's port and shows the entry ON (SwitchOff: closes it, OFF).
    void SwitchOn();
    void SwitchOff();
    // Closes and deletes the selected entry's port and takes the entry out of the list.
    void RemoveConfiguration();
    // Writes the list back to the port table, saves it to Startup.ini and says how that went.
    void Remember();
    // Writes the list back to the port table (the window is about to close). False while a
    // change is under way: the window must stay open then.
    bool WriteBack();
    void ClearStatus();

    // Adds a status text in lines of 42 characters (an empty text as a line of two blanks).
    void ShowStatus(const std::string& text);

private:
    class BusyScope;

    void select(int index);
    void insertEntry(int index, std::string line);
    // SwitchOn (`on`) or SwitchOff.
    void switchSelected(bool on);
    // Shows a setting dialog and, when it is confirmed, keeps its values and adds or changes the
    // device with them.
    void askSerialSettings(const std::string& name);
    void askTcpAddress(const char* portSeparator);
    // Adds a device by its description ("COM1, 115200, DTR", "USB, NATIVE", "TCP, addr, port",
    // "LPT1"; no state tail), or changes the settings of the entry that stands for it.
    void AddConfiguration(const std::string& description);
    // Entry `position` (from 1) becomes `description` with the entry's old state tail.
    void UpdateConfiguration(const std::string& description, int position);
    // Tear down / build again the objects of the selected entry and of all entries after it.
    bool RemoveDevices();
    bool AddDevices();
    bool rebuild(int from, int to);
    void writeBackTable();

    SetupDialogs& dialogs_;
    std::vector<std::string> entries_;
    int selected_ = -1;
    std::vector<std::string> status_;
    bool busy_ = false; // a change is under way (a dialog is up or a port is being opened)
};
