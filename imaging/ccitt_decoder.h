#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class StripBits;

// Decoder of one-dimensional Group 3 fax coding (modified Huffman) into a page of 1-bit bitmap
// rows: a 1 bit is white, the leftmost pixel in the most significant bit, each row padded with
// zeros to the bitmap's 4-byte row size, the bottom row first. Problems are reported as console
// lines (DisplayLine); the caller learns only success or failure.
//
// The page comes in strips, in order, each starting on a byte of its own with an end-of-line
// code (EOL; fill zeros before an EOL are taken). Each line then holds runs of alternating colour,
// white first, and ends with an EOL or with its strip. A run of 64 or more is coded as make-up
// codes (several beyond 2560) followed by the terminating code of its colour. A line of pixels
// fills the next row down; a line of none (such as the EOLs that end a page) fills nothing.
//
// A damaged line (an invalid code, or pixels that do not add up to the width) keeps the pixels
// decoded before the damage, white for the rest of its row, and costs only its own row: decoding
// goes on after the next EOL. The page then ends with the console line "CCITT lines damaged: <n>
// of <lines>"; a page whose every line is damaged is refused.
class Group3Decoder {
public:
    // Gives the bytes of strip `index` (from 0); the view must stay valid until the next call.
    using StripSource = std::function<std::string_view(size_t index)>;

    // Longest line the decoder takes, in pixels, and most lines it reads from one page. A page
    // wider or taller than these could never be filled: it is refused before anything is set
    // aside for it, with a console line that names its size and the limit it passes.
    static constexpr int32_t kLongestLine = 2288;
    static constexpr int32_t kMostLines = 2497;

    // A page `width` pixels wide and `height` rows high.
    Group3Decoder(int32_t width, int32_t height);

    // Decodes the page from `stripCount` strips. True when every strip ended after whole lines;
    // rows that no line reached stay black. Strips that hold more lines than kMostLines end the
    // decoding with a console line that names the limit. A run-time error (such as `strip`
    // raising one) is reported as "Decode Page Error".
    bool DecodePage(size_t stripCount, const StripSource& strip);

    // The page as bitmap pixel data. Empty when DecodePage refused the page's size.
    const std::string& bitmapRows() const { return PageBuffer; }

private:
    enum class LineEnd { kEndOfLine, kEndOfStrip, kFailed };

    bool decodeStrip(std::string_view bytes);
    LineEnd decodeLine(StripBits& bits);
    int GetPixelRun(StripBits& bits, int colour) const;
    void OutPutPixels(int64_t run, int colour);
    void finishRow(bool damaged);
    std::string pageRefused(const std::string& reason) const;

    int32_t width_;
    int32_t RowCount;
    int64_t rowSize_;
    std::string PageBuffer;
    int32_t CurrentRow = 0;  // row being filled, from RowCount (the top row) down to 1; 0 = none left
    int64_t column_ = 0;     // next pixel of the row
    int linesRead_ = 0;
    int linesOfPixels_ = 0;
    int damagedLines_ = 0;
    bool rowlessLineShown_ = false;
};

// Decodes the strips of the Group 3 image whose directory was read last, from the open TIFF
// `tiffFileNum` (the completed name `tiffName`), into the bitmap "temp1.bmp" beside it. True when
// the bitmap was written. Path and file failures leave their text in TiffErrText; a failed decode
// leaves it empty and an earlier temp1.bmp as it was.
bool DecodeCCITT3(int tiffFileNum, const std::string& tiffName);
