#pragma once
#include <functional>
#include <string>

#include <QString>

#include "console/kw_console.h"

class QLabel;
class QWidget;
class StatusList;
struct KwLogo;
struct KwPageSettings;

// What a KW page is given by the console window that loads it.
struct KwPageServices {
    KwConsole* console = nullptr;
    std::string commandLine;                            // the program's command line
    std::function<void(int)> endProcess;                // ends the program with this exit code
    std::function<void(const std::string&)> messageBox; // a box with an OK button; waits for it
};

// The parts both KW pages share.
namespace kwpage {

// The head of a page: its title in a large bold font, the version line below it and the box
// the logo is loaded into, on the right.
struct Header {
    QLabel* title = nullptr;
    QLabel* version = nullptr;
    QLabel* logo = nullptr;
};
Header placeHeader(QWidget& page, const char* title, int titleWidth, int logoX, int logoWidth);

// "Version  " and the program's major version, minor version and revision.
QString versionText();

// A page's Form_Load: shows the version, runs `load` (the page's own part) and shows a run-time
// error on the way in a message box ("frmMain, Form Load: " and the error).
void formLoad(QLabel& version, const std::function<void()>& load,
              const std::function<void(const std::string&)>& messageBox);

// Reads the page's section of SuPrinters.ini, takes USBPROMPT into `usbPromptOn` and loads the
// logo into `logo`; returns the settings for what else the page takes from them.
KwPageSettings applySettings(const std::string& section, const PageLine& show, QLabel& logo,
                             bool& usbPromptOn);

// Adds a status line to a page's list as the console's list takes it (pieces of 55 characters,
// the oldest items dropped at 150). A failure is shown in a message box.
void addLine(StatusList& list, const std::string& line,
             const std::function<void(const std::string&)>& messageBox);

// Sizes the picture box from the logo's height and width in twips and loads the logo file
// (relative to the program folder) into it. A missing file raises run-time error 53, a file
// that is no picture 481.
void loadLogo(QLabel& box, const KwLogo& logo);

} // namespace kwpage
