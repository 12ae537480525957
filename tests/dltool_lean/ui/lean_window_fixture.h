/*
 * Base fixture for the lean UI tests. It runs the download window fixture with frmMainLean, resets
 * the shared download-tool state, installs the lean procedures, and points the USB module at a
 * fake printer with one native interface. The destructor undoes all of this so later tests see the
 * full build.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "dltool/dl_globals.h"
#include "dltool/tool_procedures.h"
#include "dltool_lean/lean_procedures.h"
#include "dltool_lean/ui/lean_main_window.h"
#include "dltool_lean/ui/lean_setup_window.h"
#include "dltool_lean/usb_module.h"
#include "platform/paths.h"
#include "tests/dltool/dl_state_fixture.h"
#include "tests/dltool/ui/download_window_fixture.h"

namespace leanuitest {

// The lean build's main window on fresh shared state with the lean procedures installed and the
// printer on the native-driver interface.
class LeanWindowTest : public dluitest::DownloadWindowTest<frmMainLean> {
protected:
    static constexpr const char* kPrinterPath =
        "\\\\?\\usb#vid_1f7e&pid_m420#5&1#{c12127c7-8258-4929-8574-4278b946cd69}";

    LeanWindowTest() : DownloadWindowTest("KELVOR_HOME") {
        platform::Paths::setProgramName("kelvor");
        resetDownloadToolState();
        InstallLeanProcedures();
        usb.addInterface(kPrinterPath);
        SetUsbModuleBackend(usb.factory());
    }
    ~LeanWindowTest() override {
        // The form is destroyed first, while the lean procedures and the fake backend are still
        // installed.
        form.reset();
        toolProcedures() = fullToolProcedures();
        SetUsbModuleBackend(platform::makeUsbBackend);
        resetDownloadToolState();
    }

    // The dynamic_cast to a reference throws std::bad_cast if the setup form is not a
    // frmSetupLean.
    frmSetupLean& setup() const { return dynamic_cast<frmSetupLean&>(*form->setupForm()); }
};

} // namespace leanuitest
