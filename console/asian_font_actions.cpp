/*
 * Handles the Asian font form's actions and shows errors as page lines instead of throwing.
 * RunFontScript reads the script named by the key in kKwAsPrinterSection, then loads that
 * program-folder file into the console and opens sending. AsianFontPortStartCheck reports whether
 * the selected port's configuration line is on, and otherwise shows USB troubleshooting lines.
 */
#include "console/asian_font_actions.h"

#include <array>
#include <optional>

#include "console/kw_printer_file.h"
#include "platform/runtime_error.h"
#include "portmgr/port_line.h"
#include "portmgr/port_table.h"

namespace {

const std::array<const char*, 8> kPortTroubleLines = {
    "Unable to open the COMM port for USB.",
    "To resolve the issue, please use a printout of",
    "the Diagnostics Form to determine if the printer",
    "is set for Native or Printer Class USB.",
    "Then use the Set USB Program Mode buttons",
    "on this form to set the program to the USB type",
    "that matches the type on the Diagnostics Form.",
    "Then, please restart the utility.",
};

} // namespace

void RunFontScript(KwConsole& console, const std::string& key, const PageLine& show) {
    try {
        const std::optional<std::string> script = ReadKwFileKey(kKwAsPrinterSection, key);
        if (!script) {
            show("Missing script file for Asian Font Command Button.");
            return;
        }
        console.SetCommandsLeft(KwConsole::kCommandsHidden);
        console.SetFileText(ProgramFolderFile(*script));
        console.AccessToSendCmd();
    } catch (...) {
        show(platform::trappedErrorText("frmKWAsianFont, command button Error:  "));
    }
}

bool AsianFontPortStartCheck(KwConsole& console, const PageLine& show) {
    try {
        if (lineIsOn(PortCfg(console.SelectedPort())))
            return true;
        for (const char* line : kPortTroubleLines)
            show(line);
    } catch (...) {
        show(platform::trappedErrorText("frmKWAsianFont timer error:  "));
    }
    // Both an off port and a thrown error end here with false.
    return false;
}
