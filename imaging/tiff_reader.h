#pragma once
#include <cstdint>
#include <string>

// The TIFF reader: big-endian ("MM") files only. Every step works on TiffBuffer and reports
// through TiffErrText; numbers are big-endian, and one with its top bit set is refused (6).
//
// Layout read here: header "MM", any byte, "*", then the 32-bit offset of the first directory.
// Directory: a 16-bit entry count, the entries of 12 bytes (tag, type, count, value or offset),
// then the 32-bit offset of the next directory (0 = none).

// TiffBuffer = up to kTiffBufferSize bytes of the open file `fileNum` from `offset` on.
void ReadTiffBuffer(int fileNum, int64_t offset);

// Whether the buffer starts "MM?*". Leaves "Invalid or unsupported TIFF header" in TiffErrText
// either way: reading the first directory clears it. A little-endian file is also named on the
// console.
bool VerifyHeaderOK();

// IfdPosition = the 32-bit number at `position` of the buffer.
// Failure: "modTiff, CalcEntriesOffset <n>: <description>".
bool CalcEntriesOffset(int32_t position);

// Reads the directory at `start` of the buffer: every entry through GetValueOK, then
// IfdPosition = the position of its next-directory field. True when TiffErrText is "".
bool bEndian(int32_t start);

// Takes entry `index` of the entries starting at `base`, when its tag is one the tools use
// (256 to 259, 262, 266, 273, 277 to 279, 292, 65002), each number by its field type
// (TiffFieldValue). The compression alone keeps its own rule: its 32-bit field divided by 65535,
// so that a SHORT reads as itself and a LONG 3 as 0. The strip fields and the bits per sample
// keep their type, count and field, for their values may lie elsewhere in the file.
bool GetValueOK(int32_t base, int32_t index);

inline constexpr int kTiffTypeShort = 3;

// The number in the value field of the entry at base + relative: a SHORT (type 3) is the field's
// first two bytes, any other type the 32-bit field (CalcTiffValue).
int32_t TiffFieldValue(int32_t base, int32_t relative);

// The 32-bit number at base + relative + 8 (an entry's value field); 0 after a failure, with
// "Unable to Calc Tiff value <n>: <description>" in TiffErrText.
int32_t CalcTiffValue(int32_t base, int32_t relative);

// How each image tool starts on a file: the error text and the image count cleared, `name`
// completed against the folder of the script running on `port` and opened for reading as bytes,
// and, once it is open, the image fields reset. Returns its file number; 0 with "Invalid TIFF file
// Name" or the file procedure's text in TiffErrText. A port number outside 1 to 6 raises run-time
// error 9.
int StartImageFile(int port, std::string& name);

// `length` bytes of the open file `fileNum` from `offset` on, all of them: a file that ends
// sooner raises run-time error 62.
std::string ReadTiffBytes(int fileNum, int64_t offset, int64_t length);

// The MICR text of the directory last read: the MicrCount - 1 bytes at MicrOffset of the file
// (its terminator left out); "" for a count below 2. A text that runs past the end of the file
// raises run-time error 62.
std::string ReadMicrText(int fileNum);

// A run of the image tools over a file (ShowTiffImage, ShowMicr, ShowTags). The tools yield
// between directories, and what runs meanwhile (a double-click on the console's picture, the
// first lines of a script the console's send starts) may call them again: that call is refused,
// so that it takes over none of the state of the run under it.
class ImageToolsRun {
public:
    ImageToolsRun();
    ~ImageToolsRun();
    ImageToolsRun(const ImageToolsRun&) = delete;
    ImageToolsRun& operator=(const ImageToolsRun&) = delete;
    // True, with "Tiff image tools busy with another file" in TiffErrText, when another run is
    // under way.
    bool refused();

private:
    bool refused_;
};

// Yields to the window system once, between two directories of a file. The engine is held
// meanwhile: a [TIF line may run outside an engine pass (the first lines of a script that the
// console's send starts), and a pass started by this yield would go on with that same script
// under the line. TiffErrText is the run's own again afterwards, whatever a refused call left.
void YieldBetweenDirectories();

// Closes a file number of the file table when it goes out of scope; 0 is no file.
class ScopedFile {
public:
    explicit ScopedFile(int number = 0) : number_(number) {}
    ~ScopedFile();
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    int number() const { return number_; }

private:
    int number_;
};
