/*
 * Runs the [TIF lines of a script and shows a file's images. ProcessTiffFile splits a line into
 * action, mode and file name, expands the counter in the name and hands the file to ShowTiffImage,
 * ShowMicr or ShowTags. ShowTiffImage holds an ImageToolsRun for its whole run and keeps the file
 * open in a ScopedFile while convertImages walks the chain of directories. It then shows the first
 * bitmap only if no error text was left. Every step reports through the shared TiffErrText, so
 * each entry point clears it first and judges its own result by it at the end.
 */
#include "imaging/tiff_lines.h"

#include <set>

#include "engine_state/port_state.h"
#include "imaging/bitmap_writer.h"
#include "imaging/image_windows.h"
#include "imaging/micr_text.h"
#include "imaging/tag_listing.h"
#include "imaging/tiff_reader.h"
#include "imaging/tiff_state.h"
#include "platform/paths.h"
#include "platform/text_util.h"
#include "script/capture_counter.h"
#include "script/engine_procedures.h"
#include "script/file_procedures.h"
#include "script/parameter_splitter.h"
#include "script/procedure_error.h"

namespace {

// Converts the images of the open TIFF, directory by directory. Ends at the last directory, at
// the first error, or where the chain of directories leads back to one already read.
void convertImages(int tiffFileNum, const std::string& tiffName) {
    // The header is read from offset 0. The offset of the first directory is the 32-bit number at
    // byte 4 of the header.
    ReadTiffBuffer(tiffFileNum, 0);
    if (!VerifyHeaderOK() || !CalcEntriesOffset(4))
        return;
    std::set<int32_t> visited;
    // insert gives false for an offset already in the set, so a chain such as A → B → A stops
    // after B.
    for (int32_t offset = IfdPosition; offset != 0 && visited.insert(offset).second;) {
        // The buffer is reloaded from the directory's own offset, so its entries start at position
        // 0 of the buffer, which is why bEndian(0) is used.
        ReadTiffBuffer(tiffFileNum, offset);
        if (!bEndian(0)) {
            TiffErrText = "Tiff bEndian  Format Error";
            return;
        }
        // bEndian left the buffer position of the next-directory field in IfdPosition. It is kept
        // here before the conversion runs.
        const int32_t nextField = IfdPosition;
        // This numbers the bitmaps: the first directory gives ImageCount 1 and so temp1.bmp.
        ++ImageCount;
        if (!TiffToBmp(tiffFileNum, tiffName, ImageCount)) {
            TiffErrText = "Tiff to BMP Error";
            return;
        }
        // Turns that buffer position into the file offset of the next directory. An offset of 0
        // ends the loop.
        if (!CalcEntriesOffset(nextField))
            return;
        offset = IfdPosition;
        // What runs during the yield cannot start a second run, because ImageToolsRun refuses it.
        YieldBetweenDirectories();
    }
}

// The window is sized from ImageWidth and ImageLength as the last directory read left them. The
// blank bitmap is passed so that it loads before the converted one.
void showFirstBitmap(const std::string& tiffName, bool toConsole) {
    if (!CheckPath(tiffName)) {
        TiffErrText = "Invalid Tiff file";
        return;
    }
    ImageWindows* windows = imageWindows();
    // With no windows available, nothing is shown and TiffErrText keeps whatever it already held.
    if (!windows)
        return;
    const std::string bitmap = platform::Paths::toHost(FullPath + "temp1.bmp");
    const std::string blank = platform::Paths::toHost("Blank.bmp", platform::Paths::programFolder());
    if (toConsole)
        windows->showInConsole(blank, bitmap);
    else
        windows->showImage(imageWindowLayout(ImageWidth, ImageLength), blank, bitmap);
}

} // namespace

bool ShowTiffImage(int port, const std::string& fileName, bool toConsole) {
    // The guard lives to the end of the function, so it also covers the display.
    ImageToolsRun run;
    if (run.refused())
        return false;
    // The name is stored as given, before completion, so that ShowTNailFile can replay it.
    TiffFileName = fileName;
    // A copy is made because StartImageFile completes the name in place.
    std::string name = fileName;
    {
        const ScopedFile tiff(StartImageFile(port, name));
        if (tiff.number() == 0)
            return false;
        convertImages(tiff.number(), name);
    }
    if (TiffErrText.empty())
        showFirstBitmap(name, toConsole);
    // Returns true even when TiffErrText reports a failure; callers read the text.
    return true;
}

bool ShowTNailFile(int port) {
    TiffErrText.clear();
    try {
        // The return value is ignored. A refused run still leaves its busy text, so the result
        // below is false.
        ShowTiffImage(port, TiffFileName, false);
        return TiffErrText.empty();
    } catch (...) {
        TiffErrText = procedureErrorText("modTiff, ShowTNailFile Error ");
        return false;
    }
}

std::string ExpandFileCounter(const std::string& name) {
    const size_t star = name.find('*');
    // Example: in "IMG*.TIF" the star is at 3 and the dot at 4, so the star is replaced. In
    // "*.TIF" (star at 0) or "A.B*" (dot before the star) the name is returned unchanged.
    const size_t dot = fileNameDot(name);
    if (star == std::string::npos || star == 0 || dot == std::string::npos || dot < star)
        return name;
    std::string expanded = name;
    expanded.replace(star, 1, counterDigits(FileCount));
    return expanded;
}

bool ProcessTiffFile(int port, const std::string& line) {
    TiffErrText.clear();
    try {
        std::string words[3];
        for (int n = 1; n <= 3; ++n) {
            // The third argument makes the third word run to the end of the line. The word itself
            // arrives in ParamResult.
            if (!GetParameter(n, ' ', n == 3, line)) {
                TiffErrText = ParseErrText;
                return false;
            }
            words[n - 1] = platform::upperAscii(ParamResult);
        }
        const std::string& action = words[0];
        const std::string& mode = words[1];
        // The counter is expanded after upper-casing, which leaves "*" untouched.
        const std::string file = ExpandFileCounter(words[2]);
        if (action == "IMAGE") {
            if (mode == "SHOW")
                ShowTiffImage(port, file, false);
            else if (mode == "VIEW")
                ShowTiffImage(port, file, true);
            else
                TiffErrText = "Invalid TIFF IMAGE parameter";
        } else if (action == "MICR") {
            if (mode == "SHOW")
                ShowMicr(port, file, false);
            else if (mode == "VIEW")
                ShowMicr(port, file, true);
            else
                TiffErrText = "Invalid TIFF MICR parameter";
        } else if (action == "TAG") {
            if (mode == "SHOW")
                ShowTags(port, file);
            else
                TiffErrText = "Invalid TIFF TAG parameter";
        } else {
            TiffErrText = "Invalid TIFF parameter";
        }
        // Each tool's result is read from TiffErrText rather than from its return value.
        return TiffErrText.empty();
    } catch (...) {
        TiffErrText = procedureErrorText("modTiff, ProcessTiffFile Error ");
        // The port is stopped only when isPortNumber accepts it, so that an invalid port does not
        // raise a second error inside this handler.
        if (isPortNumber(port))
            portWork(port).stop(TiffErrText);
        return false;
    }
}

void InstallImageTools() {
    EngineProcedures& procedures = engineProcedures();
    procedures.ProcessTiffFile = ProcessTiffFile;
    // The lambda reads TiffErrText each time it is called, not once at install.
    procedures.TiffErrText = [] { return TiffErrText; };
}
