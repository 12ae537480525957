#pragma once
#include "console/readout/config_in_window.h"
#include "imaging/ui/qt_image_windows.h"

// What the printer utility installs in the procedure tables at start-up, before its windows come:
// the script interpreter, the downloads, the image tools and their windows, the command-list
// editor, and the configuration read-out with its window. The start-up window and the console
// install their own entries when they are made. Lives as long as the program.
class PelcorProcedures {
public:
    PelcorProcedures();
    ~PelcorProcedures();
    PelcorProcedures(const PelcorProcedures&) = delete;
    PelcorProcedures& operator=(const PelcorProcedures&) = delete;

private:
    QtImageWindows imageTools_;
    ConfigInFormHost readOut_;
};
