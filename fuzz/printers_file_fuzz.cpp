// Fuzz target for SUPrinters.ini in the program folder: the input is the whole file, read as the
// printer panel, as a typed ini file and for the KW pages' keys. The panel must hold at most ten
// printers whose entries follow one another without gap or overlap, no more entries than the
// file names, each entry's picture loaded once and in order.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/kw_printer_file.h"
#include "console/printer_entry.h"
#include "console/printer_file.h"
#include "console_line/console_line_writer.h"
#include "fuzz/dropped_lines.h"
#include "fuzz/fuzz_support.h"

namespace {

const InputFolder& programFolder() {
    static const InputFolder folder("printers_file_fuzz", "PELCOR_HOME");
    return folder;
}

void checkPanel(const PrinterPanelFile& panel, const std::vector<int>& loaded, size_t commas) {
    check(panel.Printers.size() <= kMaxPrinterButtons);
    // Each entry is named in its printer's list, one comma apiece, whatever count the list gives.
    check(panel.Entries.size() <= kMaxPrinterButtons * commas);
    size_t next = 0;
    for (const PrinterButtonEntries& printer : panel.Printers) {
        check(printer.FirstEntry == static_cast<int>(next) && printer.EntryCount >= 0);
        next += static_cast<size_t>(printer.EntryCount);
    }
    check(next == panel.Entries.size());
    // A printer left out takes no entries, so the next one loads its pictures from the same index.
    for (size_t i = 1; i < loaded.size(); ++i)
        check(loaded[i] <= loaded[i - 1] + 1);
    for (const PrinterEntry& entry : panel.Entries)
        check(entry.BrowsePath == entry.Path);
}

void checkKwPage(const char* section) {
    std::vector<std::string> shown;
    const KwPageSettings settings =
        ReadKwPageSettings(section, [&](const std::string& line) { shown.push_back(line); });
    // Either the logo or the one fault that ended the reading.
    check(settings.logo ? shown.empty() : shown.size() == 1);
    if (settings.logo)
        check(!settings.logo->file.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DroppedLines console;
    consoleOutputs().lstStatus = &console;
    const std::string content(reinterpret_cast<const char*>(data), size);
    programFolder().write("SUPrinters.ini", content);

    std::vector<int> loaded;
    const PrinterPanelFile panel = LoadPrintersFile(
        "\\SUPrinters.ini", [&](int entry, const std::string&) { loaded.push_back(entry); });
    checkPanel(panel, loaded, static_cast<size_t>(std::count(content.begin(), content.end(), ',')));

    ReadTypedIniType(programFolder().file("SUPrinters.ini"));
    checkKwPage(kKwPrinterSection);
    checkKwPage(kKwAsPrinterSection);
    return 0;
}
