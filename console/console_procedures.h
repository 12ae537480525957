#pragma once
#include <functional>
#include <optional>
#include <string>

// What the console window offers other parts of the program, and what it asks of windows of their
// own. Each entry is installed by the window that provides it; an entry that is not installed is
// never pretended: the caller shows its "not available" line instead.
struct ConsoleProcedures {
    // The console: loads a printers file into the printer panel and selects its first printer.
    std::function<void(const std::string& printersFile)> LoadPrinters;
    // The console: opens the configuration read-out with a definition file and the file its
    // QZFILE names ("" when none).
    std::function<void(const std::string& definitionFile, const std::string& qzFile)> PrintConfig;
    // The console: runs its send once with its controls as they stand (the selected port; the
    // command and count boxes when the command frame is the active one, else the file box).
    std::function<void()> AccessToSendCmd;

    // The configuration read-out window: creates it when there is none, places it at `left`,
    // `top` (the console's position on the screen, in pixels) and shows it without blocking.
    std::function<void(int left, int top)> ShowConfigInForm;
    // The configuration read-out, for auto mode: reads the stored image it was opened with out at
    // once (ConfigReadOut::ReadStoredImage). Nothing when it read it; else why it read nothing.
    std::function<std::optional<std::string>()> ReadStoredImage;
    // The command-list editor: shows it modally on ConfigListFile and returns when it closes.
    std::function<void()> ShowCommandListEditor;
};

ConsoleProcedures& consoleProcedures();

// The path of the sub-function last performed on the printer panel: the command-list file that
// the command frame shows, and that the command-list editor edits.
extern std::string ConfigListFile;

inline constexpr const char* kPrinterPanelNotAvailable = "Printer panel not available";
