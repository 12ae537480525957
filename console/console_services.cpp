// What the console offers other windows: its send, the printer panel's printers-file load, and
// the configuration read-out opened on the selected port and printer.

#include "console/console_procedures.h"
#include "console/console_window.h"
#include "console/readout/readout_state.h"
#include "console_line/console_line_writer.h"
#include "platform/runtime_error.h"
#include "portmgr/port_table.h"
#include "script/engine_procedures.h"

void frmMain::installProcedures() {
    ConsoleProcedures& procedures = consoleProcedures();
    procedures.LoadPrinters = [this](const std::string& file) { loadPrintersFile(file); };
    procedures.PrintConfig = [this](const std::string& definitionFile, const std::string& qzFile) {
        PrintConfig(definitionFile, qzFile);
    };
    procedures.AccessToSendCmd = [this] { AccessToSendCmd(); };
}

void frmMain::PrintConfig(const std::string& definitionFile, const std::string& qzFile) {
    try {
        ConfigDefFile = definitionFile;
        ConfigQzFile = qzFile;
        ConfigPort = static_cast<int16_t>(selectedPort());
        ConfigPrinterName = SelectedPrinterName;
        // With no port selected there is no port line: run-time error 9, and nothing opens.
        ConfigPortLine = PortCfg(ConfigPort);
        const std::function<void(int, int)> show = consoleProcedures().ShowConfigInForm;
        if (!show) {
            DisplayLine(kConfigReadOutNotAvailable);
            return;
        }
        show(x(), y());
    } catch (...) {
        DisplayLine(platform::trappedErrorText("frmMain, btnPrntConfig Error: "));
    }
}
