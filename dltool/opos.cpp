/*
 * The OPOS connection mode, reduced to fixed answers from its open, state, test and print
 * procedures. Only ProcessOPOSCommand and LoadLogoBitmap do real work, and each catches any error,
 * shows a message and keeps it from going further.
 */
#include "dltool/opos.h"

#include <filesystem>

#include "dltool/data_lines.h"
#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "dltool/logo_library.h"
#include "dltool/setup_defaults.h"
#include "dltool/trapped_error.h"
#include "platform/paths.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"

namespace {

// The graphics kind that is converted through the logo library.
constexpr int16_t kLogoKind = 3;

} // namespace

bool OpenOPOS() {
    return false;
}

int16_t GetOPOSState() {
    return 0;
}

void ForceCloseOPOS() {}

bool TestOPOSClosed() {
    return false;
}

bool OPOSAvailable() {
    return true;
}

void PrintOPOSLine(const std::string&) {}

void CloseOPOSIfNotBusy() {
    // GetOPOSState always answers 0 here, so ForceCloseOPOS is always called.
    if (GetOPOSState() != 1)
        ForceCloseOPOS();
}

void ProcessOPOSCommand(const std::string& line) {
    try {
        if (platform::upperAscii(line) != "ESC")
            return;  // CUT and BOLD are accepted and need nothing; other words are ignored
        const std::string escape = "\x1B";
        // The bold sequence is shown twice, then the cut sequence; each is also passed to
        // PrintOPOSLine, which does nothing.
        for (const std::string& text : {escape + "|bCWenlock\n", escape + "|bCWenlock\n", escape + "|100P"}) {
            Display(text);
            PrintOPOSLine(text);
        }
    } catch (...) {
        Display("Internal error processing opos command");
        Abort = true;
    }
}

bool LoadLogoBitmap(int16_t kind, const std::string& bankText, const std::string& fileName) {
    try {
        // When bank text is given, it goes through HexToByte, which shows and notes a bad pair and
        // sets Abort; its value is not kept.
        if (!bankText.empty())
            HexToByte(bankText);
        if (kind == kLogoKind) {
            // The bitmap path is built in stored form and converted with toHost only when it is
            // deleted.
            const std::string bitmap = ProgramDirectory() + "\\tmp.bmp";
            if (MakeBmpFromLgo(fileName, bitmap) != 0) {
                Display("Error creating temp bmp file");
                return false;
            }
            // remove answers false when the bitmap is not there, and the error raised for that is
            // shown by the catch below.
            if (!std::filesystem::remove(platform::Paths::toHost(bitmap)))
                throw platform::RuntimeError(platform::kFileNotFound);
        }
    } catch (...) {
        Display(trappedErrorLine("", ": "));
        Display("Internal error loading bmp file");
    }
    // This is reached on every path, so the function answers false even when the conversion and
    // the delete both succeed.
    return false;
}
