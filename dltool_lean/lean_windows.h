#pragma once

// What the lean build's core asks of its setup window beyond what the download tool's core asks
// (SetupForm, dltool/dl_windows.h). The window installs itself in LeanSetupForm when it is
// created; until then the pointer is null and the core skips the window work.
class LeanSetupWindow {
public:
    virtual ~LeanSetupWindow() = default;

    // Brings the setup window's controls into line with the settings: baud, port and handshake
    // entries, company, printer model and the OPOS boxes, and shows PortSetting in the main
    // window's port label.
    virtual void ConfigurePorts() = 0;

    // chkUSB.Value = value (0 clear, 1 ticked). A change of value runs the box's click handler,
    // as a click does.
    virtual void SetChkUSB(int value) = 0;
};

extern LeanSetupWindow* LeanSetupForm;
