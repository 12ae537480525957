#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dltool/dl_globals.h"
#include "platform/paths.h"
#include "tests/dltool/dl_state_fixture.h"
#include "tests/dltool/ui/download_window_fixture.h"
#include "tests/dltool/usb_port_table.h"
#include "usb/usb_settings.h"

namespace dluitest {

// The download tool's main window on fresh shared state, with the printer on the download
// tool's USB settings.
class MainWindowTest : public DownloadWindowTest<frmMain> {
protected:
    static constexpr const char* kDevicePath =
        "\\\\?\\usb#vid_1f7e&pid_m420#5&1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

    MainWindowTest() : DownloadWindowTest("TARVIK_HOME") {
        platform::Paths::setProgramName("tarvik");
        resetDownloadToolState();
        dltest::clearUsbPorts();
        usb.useClock(&time.clock);
        usb.addInterface(kDevicePath);
        UsbSettings settings = UsbSettings::downloadTool();
        settings.backendFactory = usb.factory();
        setUsbSettings(settings);
    }
    ~MainWindowTest() override {
        form.reset();
        dltest::clearUsbPorts();
        setUsbSettings(UsbSettings::printerUtility());
        resetDownloadToolState();
    }

    // Everything written to the printer, in one string.
    std::string sent() const { return dltest::allWritten(usb); }
};

// How often `text` occurs in `all`.
inline int occurrences(const std::string& all, const std::string& text) {
    int count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        ++count;
    return count;
}

} // namespace dluitest
