#pragma once

// What scripts ask of the printer utility's windows besides the console and the response box:
// the selection of the main window's port list and the system beep.
// The main window installs its implementation at start-up; until then there is none and the
// calls are skipped. Tests install a fake.
class ScriptWindows {
public:
    virtual ~ScriptWindows() = default;

    // frmMain.lstPorts: the selected entry (entry i - 1 shows port line i; -1 = none), and
    // selecting another.
    virtual int PortListIndex() = 0;
    virtual void SetPortListIndex(int index) = 0;

    // The system beep.
    virtual void Beep() = 0;
};

ScriptWindows* scriptWindows();
void setScriptWindows(ScriptWindows* windows); // nullptr: none
