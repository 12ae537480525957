// Fuzz target for the lean build's command files: the input is a command file, run as the Send
// button runs it with the lean build's procedures (its port and baud lines, writes through the
// USB module), against a printer on the native USB driver that takes every write.
#include <cstdint>
#include <string>

#include "dltool_lean/lean_procedures.h"
#include "dltool_lean/usb_module.h"
#include "fuzz/command_file_run.h"
#include "tests/support/fake_usb_backend.h"

namespace {

constexpr const char* kPrinterPath = "\\\\?\\usb#vid_1f7e&pid_m420#5&1#{c12127c7-8258-4929-8574-4278b946cd69}";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CommandFileRun run("kelvor", false);
    InstallLeanProcedures();
    // A fresh printer for each input: it keeps every write it takes.
    testsupport::FakeUsb printer;
    printer.addInterface(kPrinterPath);
    SetUsbModuleBackend(printer.factory());

    run.run(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
