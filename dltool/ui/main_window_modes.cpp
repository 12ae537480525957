// The main window's mode buttons, its file pickers and its 100 ms timer.

#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRadioButton>
#include <QTime>

#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/timeout_test.h"
#include "dltool/trapped_error.h"
#include "dltool/ui/file_pickers.h"
#include "dltool/ui/main_window.h"
#include "platform/qt/latin1_text.h"

namespace {

// Qt lays out in pixels, so the widths are kept in twips and divided by 15: 2895 twips give 193
// pixels and 2295 give 153.
constexpr int kTwipsPerPixel = 15;
constexpr int kPortWidthTwips = 2895;
constexpr int kFunctionPortWidthTwips = 2295;

// File patterns for the file list, with entries separated by semicolons.
constexpr const char* kCommandFiles = "*.txt;*.brx";
constexpr const char* kAnyFile = "*.*";
constexpr const char* kBootFiles = "*.Pbt";
constexpr const char* kFlashFiles = "*.Bin";

// Shows a trapped error's number and description, then `ownText`.
void showTrapped(const std::string& ownText) {
    Display(trappedErrorLine("", ": "));
    Display(ownText);
}

} // namespace

// Function mode shows the command list on top and resets the count box to 0. Every mode clears the
// From box and resizes the port label before fitPortLabel fits it.
void frmMain::showModeView(bool functionMode) {
    lstCommands->setVisible(functionMode);
    if (functionMode)
        lstCommands->raise();
    txtFrom->clear();
    txtInCount->setVisible(functionMode);
    if (functionMode)
        txtInCount->setText(QStringLiteral("0"));
    portWidth_ = (functionMode ? kFunctionPortWidthTwips : kPortWidthTwips) / kTwipsPerPixel;
    fitPortLabel();
}

// The drive, folder and file boxes are all pointed at the same folder, in that order, and only
// then is the file list filtered by the pattern.
void frmMain::showFolder(const std::string& folder, const std::string& pattern) {
    drvSelect->setDrive(folder);
    dirSelect->setPath(folder);
    filSelect->setPath(folder);
    filSelect->setPattern(pattern);
}

void frmMain::optScript_Click() {
    try {
        showModeView(false);
        showFolder(ScriptDir, kCommandFiles);
    } catch (...) {
        showTrapped("Script Directory Error");
    }
}

void frmMain::optLogo_Click() {
    try {
        showModeView(false);
        showFolder(LogoDir, kAnyFile);
    } catch (...) {
        showTrapped("Logo Directory Error");
    }
}

void frmMain::OptFunction_Click() { showModeView(true); }

// The Boot radio picks the boot folder and pattern. Anything else, including neither button
// checked, falls to the Flash folder.
void frmMain::optDownLoad_Click() {
    try {
        showModeView(false);
        if (optBoot->isChecked())
            showFolder(BootDir, kBootFiles);
        else
            showFolder(FlashDir, kFlashFiles);
    } catch (...) {
        showTrapped("Download Directory error.");
    }
}

// Acts only while Download mode is chosen. The From box is cleared so that a file picked under the
// other pattern does not stay there, and SetPrinterDirectory then reapplies the folder.
void frmMain::optFlash_Click() {
    if (!optDownLoad->isChecked())
        return;
    txtFrom->clear();
    filSelect->setPattern(kFlashFiles);
    SetPrinterDirectory();
}

void frmMain::optBoot_Click() {
    if (!optDownLoad->isChecked())
        return;
    txtFrom->clear();
    filSelect->setPattern(kBootFiles);
    SetPrinterDirectory();
}

// Runs optDownLoad_Click only when Download is checked, and that call also resets the mode view.
void frmMain::SetPrinterDirectory() {
    try {
        if (optDownLoad->isChecked())
            optDownLoad_Click();
    } catch (...) {
        showTrapped("Directory error");
    }
}

void frmMain::drvSelect_Change() {
    try {
        dirSelect->setPath(drvSelect->drive());
        filSelect->setPath(drvSelect->drive());
    } catch (...) {
        Display("Invalid Drive Selection");
    }
}

void frmMain::dirSelect_Change() {
    try {
        filSelect->setPath(dirSelect->path());
    } catch (...) {
        Display("Invalid Drive Selection");
    }
}

// Joins folder and file name with exactly one slash: "/data" with "a.Bin" gives "/data/a.Bin", and
// "/" with "a.Bin" gives "/a.Bin".
void frmMain::filSelect_Click() {
    try {
        const std::string folder = filSelect->path();
        txtFrom->setText(latin1(folder.ends_with('/') ? folder + filSelect->fileName()
                                                      : folder + "/" + filSelect->fileName()));
    } catch (...) {
        Display("Invalid File Selection");
    }
}

// Each tick shows the current time in the system locale's short format, then runs RunTimeoutTest.
// Any exception is shown as the trapped error line followed by "Timer Error".
void frmMain::tmrMain_Timer() {
    try {
        lblTimeIs->setText(QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat));
        RunTimeoutTest();
    } catch (...) {
        showTrapped("Timer Error");
    }
}
