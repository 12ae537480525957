#pragma once
#include <functional>
#include <string>

// What the console's send path hands to windows of their own: the printer panel and the
// configuration read-out. Each is installed by the window that provides it; an entry that is not
// installed is never pretended: the send path shows its "not available" line instead.
struct ConsoleProcedures {
    // Loads a printers file into the printer panel and selects its first printer.
    std::function<void(const std::string& printersFile)> LoadPrinters;
    // Opens the configuration read-out with a definition file and the file its QZFILE names
    // ("" when none).
    std::function<void(const std::string& definitionFile, const std::string& qzFile)> PrintConfig;
};

ConsoleProcedures& consoleProcedures();

inline constexpr const char* kPrinterPanelNotAvailable = "Printer panel not available";
