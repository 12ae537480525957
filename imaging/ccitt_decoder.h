#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Decoder of one strip of one-dimensional Group 3 fax coding (modified Huffman) into a page of
// 1-bit rows: a 1 bit is white, the leftmost pixel in the most significant bit. Problems are
// reported as console lines (DisplayLine); the caller learns only success or failure.
//
// The strip must open with an end-of-line code (EOL; fill zeros before an EOL are accepted);
// each line then holds runs of alternating colour, white first, a make-up code always followed
// by the terminating code of its colour, and ends with an EOL or with the strip. A line whose
// pixels fill its row exactly completes the row; the next line goes to the row below. Any other
// line (an empty line, a damaged line) completes nothing, and the next line is decoded into the
// same row again.
class Group3Decoder {
public:
    using ByteSource = std::function<uint8_t()>;

    // Longest line the decoder takes, in pixels, and most lines it reads from one strip.
    static constexpr int64_t kLongestLine = 2288;
    static constexpr int kMostLines = 2497;
    // Larger pages than these could never be filled, and are refused.
    static constexpr int32_t kMostRowBytes = kLongestLine / 8;
    static constexpr int32_t kMostRows = kMostLines;

    // Result codes of GetPixelRun besides run lengths.
    static constexpr int kEndOfStrip = -1;
    static constexpr int kEndOfLine = -2;
    static constexpr int kInvalidCode = -3;

    // A page `width` pixels wide (rows of width / 8 bytes, the remainder dropped) and `height`
    // rows high, decoded from `stripLength` bytes that `nextByte` hands out one by one.
    Group3Decoder(int32_t width, int32_t height, int64_t stripLength, ByteSource nextByte);

    // Decodes the strip. True when it ended after whole lines; rows that no line completed stay
    // black. A run-time error (such as `nextByte` raising one) is reported as "Decode Page Error".
    bool DecodePage();

    // The page as bitmap pixel data: the last row of the image first (bitmaps are stored
    // bottom-up), each row padded with zero bytes to the bitmap's 4-byte row size. Empty when
    // DecodePage refused the page.
    std::string bitmapRows() const;

private:
    int GetPixelRun(int& colour);
    int GetNextBit();
    void OutPutPixels(int64_t run, int colour);
    bool decodeLines();

    int32_t width_;
    bool pageSetAside_ = false;  // DecodePage took the page's size
    int64_t StripLength;
    int64_t StripBytesRead = 0;
    int32_t RowBytes;
    int32_t RowCount;
    std::vector<uint8_t> PageBuffer;
    int32_t CurrentRow = 0;   // row being filled, from RowCount (the top row) down to 1
    int64_t RowBase = 0;      // (CurrentRow - 1) * RowBytes
    int32_t RowColumn = 1;    // next byte of the row, from 1
    int InByte = 0;           // the strip byte being read, shifted left by the bits taken
    int InBitCount = 8;       // bits taken from InByte; 8: the next bit needs a new byte
    int OutByte = 0;          // output bits collected, right-aligned
    int OutBitsFree = 8;      // free bits left in OutByte
    ByteSource nextByte_;
};

// Decodes the strip of a Group 3 image of the TIFF `tiffName` (completed against the script
// running on `port` when it is relative) into the bitmap "temp1.bmp" beside it. True when the
// bitmap was written. Path and file failures leave their text in TiffErrText; a failed decode
// leaves it empty and the bitmap with its header only.
bool DecodeCCITT3(int port, int32_t stripOffset, int32_t width, int32_t height,
                  int32_t stripByteCount, const std::string& tiffName);
