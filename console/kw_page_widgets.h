#pragma once
#include <functional>
#include <string>

#include <QString>

#include "console/kw_console.h"

class QLabel;
class StatusList;
struct KwLogo;

// What a KW page is given by the console window that loads it.
struct KwPageServices {
    KwConsole* console = nullptr;
    std::string commandLine;                            // the program's command line
    std::function<void(int)> endProcess;                // ends the program with this exit code
    std::function<void(const std::string&)> messageBox; // a box with an OK button; waits for it
};

// The parts both KW pages share.
namespace kwpage {

// "Version  " and the program's major version, minor version and revision.
QString versionText();

// Adds a status line to a page's list as the console's list takes it (pieces of 55 characters,
// the oldest items dropped at 150). A failure is shown in a message box.
void addLine(StatusList& list, const std::string& line,
             const std::function<void(const std::string&)>& messageBox);

// Sizes the picture box from the logo's height and width in twips and loads the logo file
// (relative to the program folder) into it. A missing file raises run-time error 53, a file
// that is no picture 481.
void loadLogo(QLabel& box, const KwLogo& logo);

} // namespace kwpage
