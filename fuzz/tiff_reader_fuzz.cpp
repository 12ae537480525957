// Fuzz target for the TIFF reader and the lines of a [TIF section: any bytes as a TIFF file, read
// by every action that opens one. Bitmaps go to a temporary folder that is emptied after each input.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "fuzz/dropped_lines.h"
#include "fuzz/fuzz_support.h"
#include "imaging/bitmap_headers.h"
#include "imaging/ccitt_decoder.h"
#include "imaging/image_windows.h"
#include "imaging/tiff_lines.h"
#include "imaging/tiff_state.h"

namespace fs = std::filesystem;

namespace {

class QuietWindows : public ImageWindows {
public:
    void showInConsole(const std::string&, const std::string&) override {}
    void showImage(const ImageWindowLayout&, const std::string&, const std::string&) override {}
    void showMicr(const std::string&) override {}
    void hideMicr() override {}
    void showTags(const std::vector<std::string>&) override {}
};

struct Workspace {
    Workspace() {
        std::string pattern = (fs::temp_directory_path() / "tifffuzzXXXXXX").string();
        check(mkdtemp(pattern.data()) != nullptr);
        folder = pattern;
        PortRecord[1].ScriptFile = folder + "/script.txt";
        setImageWindows(&windows);
        consoleOutputs().lstStatus = &console;
    }
    ~Workspace() {
        setImageWindows(nullptr);
        consoleOutputs().lstStatus = nullptr;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    size_t openDescriptors() const {
        std::error_code ignored;
        return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd", ignored),
                                                 fs::directory_iterator()));
    }

    std::string folder;
    QuietWindows windows;
    DroppedLines console;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Workspace workspace;
    {
        std::ofstream out(workspace.folder + "/input.tif", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const size_t descriptors = workspace.openDescriptors();

    for (const char* line : {"IMAGE SHOW input.tif", "MICR VIEW input.tif", "MICR SHOW input.tif",
                             "TAG SHOW input.tif"}) {
        PortWork[1].PortStopFlag = false;
        const bool ok = ProcessTiffFile(1, line);
        check(ok == TiffErrText.empty());
    }
    check(workspace.openDescriptors() == descriptors);  // every file opened was closed

    // An 8-bit bitmap holds only bytes of the file, its rows padded to 4-byte groups; a 1-bit
    // one at most the largest page. No bitmap is left half written.
    const auto widestRow = static_cast<uintmax_t>(monoBitmapRowSize(Group3Decoder::kLongestLine));
    const uintmax_t largestMono = 62 + widestRow * Group3Decoder::kMostLines;
    for (const auto& entry : fs::directory_iterator(workspace.folder)) {
        if (entry.path().filename() == "input.tif")
            continue;
        check(entry.path().extension() == ".bmp");
        check(entry.file_size() <= std::max<uintmax_t>(4 * size + 1078, largestMono));
        fs::remove(entry.path());
    }
    return 0;
}
