#include "console/printer_file.h"

#include "console/count_field.h"
#include "console_line/console_line_writer.h"
#include "platform/paths.h"
#include "platform/profile_ini.h"
#include "platform/runtime_error.h"
#include "script/file_procedures.h"
#include "script/parameter_splitter.h"

namespace {

const char* const kSection = "Printers";
const char* const kInvalidLine = "Invalid line in printer configuration file";

// A value read with the default "NONE" counts when it has at least four characters and is not
// that default.
bool present(const std::string& value) { return value.size() >= 4 && value != "NONE"; }

// The value of a printer or entry name. A name missing from a list reads as empty: it names no
// key, so a count larger than its list cannot take one empty-named key over and over.
std::string readNamed(const platform::ProfileIni& ini, const std::string& name) {
    return name.empty() ? std::string() : ini.getString(kSection, name, "NONE");
}

// One sub-function; false (with its line shown) when it cannot be read.
bool readEntry(const platform::ProfileIni& ini, const std::string& key,
               const std::string& printersFile, int index, const PictureLoader& loadPicture,
               PrinterEntry& entry) {
    const std::string value = readNamed(ini, key);
    std::string picture;
    if (!present(value) || !takeCommaField(1, value, entry.Label) ||
        !takeCommaField(2, value, entry.FrameCaption) || !takeCommaField(3, value, entry.Path) ||
        !takeCommaField(4, value, entry.FileType) || !takeCommaField(5, value, picture, true)) {
        DisplayLine(kInvalidLine);
        return false;
    }
    if (!GetCompletePath(entry.Path, printersFile) || !GetCompletePath(picture, printersFile)) {
        DisplayLine(FileErrText);
        return false;
    }
    entry.BrowsePath = entry.Path;
    entry.Picture = platform::Paths::toHost(picture);
    loadPicture(index, entry.Picture);
    return true;
}

// ProcessPrinter: one printer button with its sub-functions, added to `panel` only when all of
// it was read.
void ProcessPrinter(PrinterPanelFile& panel, const std::string& name,
                    const platform::ProfileIni& ini, const std::string& printersFile,
                    const PictureLoader& loadPicture) {
    try {
        if (panel.Printers.size() >= kMaxPrinterButtons)
            throw platform::RuntimeError(platform::kSubscriptOutOfRange);
        const std::string line = readNamed(ini, name);
        if (!present(line)) {
            DisplayLine(kInvalidLine);
            return;
        }
        std::string field;
        if (!takeCommaField(1, line, field)) {
            DisplayLine("Invalid Line in configuration file");
            return;
        }
        const int count = CountValueOrZero(field);
        PrinterButtonEntries printer{name, static_cast<int>(panel.Entries.size()), 0};
        std::vector<PrinterEntry> entries;
        for (int n = 2; n <= count + 1; ++n) {
            std::string key;
            if (!takeCommaField(n, line, key)) {
                DisplayLine("Invalid Line in configuration file");
                return;
            }
            PrinterEntry entry;
            const int index = printer.FirstEntry + static_cast<int>(entries.size());
            if (!readEntry(ini, key, printersFile, index, loadPicture, entry))
                return;
            entries.push_back(std::move(entry));
        }
        printer.EntryCount = static_cast<int>(entries.size());
        panel.Printers.push_back(std::move(printer));
        for (PrinterEntry& entry : entries)
            panel.Entries.push_back(std::move(entry));
    } catch (...) {
        DisplayLine(platform::trappedErrorText("frmMain, ProcessPrinter Error: "));
    }
}

} // namespace

PrinterPanelFile LoadPrintersFile(const std::string& file, const PictureLoader& loadPicture) {
    PrinterPanelFile panel;
    try {
        std::string completed = file;
        const std::string programFolder = platform::Paths::programFolder();
        if (!GetCompletePath(completed, platform::Paths::join(programFolder, "None"))) {
            DisplayLine(FileErrText);
            return panel;
        }
        // Sub-functions are completed against the host form of the file's path.
        completed = platform::Paths::toHost(completed, programFolder);
        const platform::ProfileIni ini(completed);
        const std::string buttons = ini.getString(kSection, "NumButtons", "NONE");
        if (!present(buttons)) {
            DisplayLine("Invalid printer configuration file");
            return panel;
        }
        std::string field;
        if (!takeCommaField(1, buttons, field)) {
            DisplayLine("Invalid Configuration parameter");
            return panel;
        }
        const int count = CountValueOrZero(field);
        for (int n = 2; n <= count + 1; ++n) {
            std::string name;
            if (!takeCommaField(n, buttons, name)) {
                DisplayLine("Invalid printer name in printer file");
                return panel;
            }
            ProcessPrinter(panel, name, ini, completed, loadPicture);
        }
    } catch (...) {
        DisplayLine(platform::trappedErrorText("frmMain, LoadPrinters Error: "));
    }
    return panel;
}
