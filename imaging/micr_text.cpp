/*
 * Walks the directory chain of a TIFF and shows each directory's MICR text. The header is read
 * first, then each directory in turn, until the chain ends, leads back to a directory already
 * read, or a read fails.
 */
#include "imaging/micr_text.h"

#include <set>

#include "console_line/console_line_writer.h"
#include "imaging/image_windows.h"
#include "imaging/tiff_reader.h"
#include "imaging/tiff_state.h"

bool ShowMicr(int port, const std::string& fileName, bool toConsole) {
    ImageToolsRun run;
    if (run.refused())
        return false;
    std::string name = fileName;
    const ScopedFile tiff(StartImageFile(port, name));
    if (tiff.number() == 0)
        return false;
    ReadTiffBuffer(tiff.number(), 0);
    if (!VerifyHeaderOK() || !CalcEntriesOffset(4))
        return false;
    ImageWindows* windows = imageWindows();
    std::set<int32_t> visited;  // a chain that leads back to a directory already read ends there
    for (int32_t offset = IfdPosition; offset != 0 && visited.insert(offset).second;) {
        // Cleared for each directory, so that one directory's text is not shown again for a
        // following directory without the tag.
        MicrOffset = 0;
        ReadTiffBuffer(tiff.number(), offset);
        if (!bEndian(0))
            break;
        if (MicrOffset != 0) {
            const std::string text = ReadMicrText(tiff.number());
            if (toConsole)
                DisplayLine(text);
            else if (windows)
                windows->showMicr(text);
        } else if (windows) {
            windows->hideMicr();
        }
        if (!CalcEntriesOffset(IfdPosition))
            break;
        offset = IfdPosition;
        YieldBetweenDirectories();
    }
    // A chain cut short by a revisited directory still counts as success when no error text was
    // left.
    return TiffErrText.empty();
}
