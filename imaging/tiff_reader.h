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
// either way: reading the first directory clears it.
bool VerifyHeaderOK();

// IfdPosition = the 32-bit number at `position` of the buffer.
// Failure: "modTiff, CalcEntriesOffset <n>: <description>".
bool CalcEntriesOffset(int32_t position);

// Reads the directory at `start` of the buffer: every entry through GetValueOK, then
// IfdPosition = the position of its next-directory field. True when TiffErrText is "".
bool bEndian(int32_t start);

// Takes entry `index` of the entries starting at `base`, when its tag is one the tools use
// (256, 257, 259, 273, 279, 65002). The value field is read as a 32-bit number whatever the
// entry's type, so that only the compression, divided by 65535, reads a SHORT correctly.
bool GetValueOK(int32_t base, int32_t index);

// The 32-bit number at base + relative + 8 (an entry's value field); 0 after a failure, with
// "Unable to Calc Tiff value <n>: <description>" in TiffErrText.
int32_t CalcTiffValue(int32_t base, int32_t relative);

// Completes `name` against the folder of the script running on `port` and opens it for reading
// as bytes. Returns its file number; 0 with "Invalid TIFF file Name" or the file procedure's
// text in TiffErrText. A port number outside 1 to 6 raises run-time error 9.
int OpenTiffForPort(int port, std::string& name);

// The MICR text of the directory last read: the MicrCount - 1 bytes at MicrOffset of the file
// (its terminator left out); "" for a count below 2. A text that runs past the end of the file
// raises run-time error 62.
std::string ReadMicrText(int fileNum);

// Yields to the window system once, between two directories of a file. The engine is held
// meanwhile: a [TIF line may run outside an engine pass (the first lines of a script that the
// console's send starts), and a pass started by this yield would go on with that same script
// under the line.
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
