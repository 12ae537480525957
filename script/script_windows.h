#pragma once

// What scripts ask of the printer utility's windows besides the console and the response box:
// the selection of the main window's port list, the system beep, and the end of the program.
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

    // Unloads frmMain, which ends the program: the end of a script started in automatic mode.
    virtual void UnloadMainWindow() = 0;
};

ScriptWindows* scriptWindows();
void setScriptWindows(ScriptWindows* windows); // nullptr: none
