/*
 * Decides from the fields of the last directory read whether its pixels can be converted, and
 * reports on the console why not. refusal checks, in order, the sample count and the photometric
 * value. It then checks either the Group 3 rules or those for uncompressed grey, and gives the
 * first reason it finds.
 */
#include "imaging/image_forms.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console_line/console_line_writer.h"
#include "imaging/tiff_state.h"
#include "imaging/tiff_strips.h"

namespace {

constexpr int32_t kNoCompression = 1;
constexpr uint32_t kFirstColourPhotometric = 2;
constexpr uint32_t kLeastSignificantBitFirst = 2;
constexpr uint32_t kTwoDimensionalCoding = 1;
constexpr int64_t kGreyBits = 8;

// Why the image cannot be shown as it is; "" when it can. `bits` holds one value per sample.
std::string refusal(const std::vector<int64_t>& bits) {
    // More BitsPerSample values than SamplesPerPixel count as more samples: {8, 8, 8} with
    // SamplesPerPixel 1 gives 3.
    const size_t samples = std::max<size_t>(SamplesPerPixel, bits.size());
    if (samples > 1)
        return std::to_string(samples) + " samples per pixel not read: only 1";
    if (Photometric >= kFirstColourPhotometric)
        return "Photometric " + std::to_string(Photometric) + " not read: only grey (0 or 1)";
    // Only the first sample's size is checked, so a size that is not stated passes both as Group 3
    // and as grey.
    const int64_t bitsPerSample = bits.empty() ? 0 : bits.front();  // 0 = not stated
    if (Compression == kCcittGroup3) {
        if (bitsPerSample > 1)
            return std::to_string(bitsPerSample) + "-bit Group 3 image not read: only 1-bit";
        if (FillOrder == kLeastSignificantBitFirst)
            return "FillOrder 2 not read: only FillOrder 1 is";
        // Bit 0 of T4Options marks two-dimensional coding.
        if (T4Options & kTwoDimensionalCoding)
            return "Two-dimensional coding not read: only one-dimensional";
        return {};
    }
    if (bitsPerSample == 1)
        return "1-bit image, compression " + std::to_string(Compression) + ", not read: only Group 3";
    // A compression stored as LONG reads as 0, and such an image is taken as uncompressed.
    if (Compression != kNoCompression && Compression != 0)
        return "Compression " + std::to_string(Compression) + " not read: only none or Group 3";
    if (bitsPerSample != 0 && bitsPerSample != kGreyBits)
        return std::to_string(bitsPerSample) + " bits per sample not read: only 8";
    return {};
}

} // namespace

bool SupportedImage(int tiffFileNum) {
    const std::string refused = refusal(ReadEntryValues(tiffFileNum, BitsPerSample));
    if (!refused.empty())
        DisplayLine(refused);
    return refused.empty();
}
