#pragma once
#include <functional>
#include <string>

// A list box that shows status lines: the main window's lstStatus and the KW pages' lists.
class StatusList {
public:
    virtual ~StatusList() = default;
    virtual void AddItem(const std::string& item) = 0;
    virtual int ListCount() const = 0;
    virtual void SetListIndex(int index) = 0;
    virtual void RemoveItem(int index) = 0;
    virtual void Refresh() = 0;
    virtual void Clear() = 0;
    // The text of entry `index` (0 to ListCount() - 1).
    virtual std::string List(int index) const = 0;
};

// A KW page that takes whole status lines (DisplayKWLine of frmKW, DisplayASLine of frmKWAsianFont).
class KwLinePage {
public:
    virtual ~KwLinePage() = default;
    virtual void DisplayPageLine(const std::string& line) = 0;
};

// Where DisplayLine puts its lines. The main window fills this in at start-up; tests fill it
// with fakes.
struct ConsoleOutputs {
    StatusList* lstStatus = nullptr;                  // MainForm.lstStatus
    KwLinePage* KwForm = nullptr;                     // created on first use
    KwLinePage* KwAsForm = nullptr;                   // created on first use
    std::function<KwLinePage*()> createKwForm;        // new frmKW (created, not shown)
    std::function<KwLinePage*()> createKwAsForm;      // new frmKWAsianFont
    std::function<void(const std::string&)> messageBox; // OK box with the application's title
};

ConsoleOutputs& consoleOutputs();

// Set by the main window while a KW page type is active.
extern bool KwMode;
extern bool KwAsMode;

inline constexpr size_t kConsolePieceLength = 55;
inline constexpr int kConsoleListLimit = 150;

// Adds `line` to `list` in pieces of 55 characters (an empty line as "  "), brings the newest item
// into view with nothing selected, trims the oldest items while 150 or more are held, repaints.
void AddLineInPieces(StatusList& list, const std::string& line);

// The console line writer: every status and error line of the printer utility goes through here.
void DisplayLine(const std::string& line);
