/*
 * Writes the bitmap under a ".part" name and renames it into place once header and pixels are
 * written. A PartialFile guard, made once the part file is open, deletes that file if a write or
 * the rename throws, until keep() disarms it.
 */
#include "imaging/bitmap_file.h"

#include <filesystem>
#include <system_error>

#include "imaging/tiff_reader.h"
#include "imaging/tiff_state.h"
#include "platform/paths.h"
#include "platform/runtime_error.h"
#include "script/file_procedures.h"
#include "script/file_table.h"

namespace {

// Removes the file at `path` when it goes out of scope, unless kept.
class PartialFile {
public:
    explicit PartialFile(std::string path) : path_(std::move(path)) {}
    ~PartialFile() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove(path_, ignored);
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    void keep() { path_.clear(); }

private:
    std::string path_;
};

} // namespace

bool WriteBitmapFile(int32_t bitmapNumber, const std::string& tiffName, const std::string& header,
                     const std::string& pixels) {
    std::string bitmapName = "\\temp" + std::to_string(bitmapNumber) + ".bmp";
    if (!GetCompletePath(bitmapName, tiffName)) {
        TiffErrText = "Invalid Tiff or bmp path";
        return false;
    }
    const std::string bitmapPath = platform::Paths::toHost(bitmapName);
    const std::string partPath = bitmapPath + ".part";
    if (!OpenFile(partPath, kBinaryWrite)) {
        TiffErrText = FileErrText;
        return false;
    }
    // Made only after a successful open, so a failed open leaves nothing to delete.
    PartialFile part(partPath);
    {
        // The file number's ScopedFile ends with this block, before the rename.
        const ScopedFile file(FileNum);
        fileTable().write(file.number(), header);
        fileTable().write(file.number(), pixels);
    }
    std::error_code error;
    std::filesystem::rename(partPath, bitmapPath, error);
    if (error)
        throw platform::RuntimeError(platform::kPathFileAccessError);
    // The rename moved the part file, so clearing the path stops the destructor deleting anything.
    part.keep();
    return true;
}
