/*
 * Defines the image tools' shared state, each value starting at zero or empty. ResetImageFields
 * zeroes only the per-directory fields and leaves TiffErrText, TiffFileName, TiffBuffer,
 * IfdPosition and ImageCount as they are.
 */
#include "imaging/tiff_state.h"

std::string TiffErrText;
std::string TiffFileName;
std::string TiffBuffer;
int32_t IfdPosition = 0;
int32_t ImageCount = 0;
int32_t ImageWidth = 0;
int32_t ImageLength = 0;
TiffEntryValues BitsPerSample;
uint32_t Photometric = 0;
uint32_t SamplesPerPixel = 0;
int32_t Compression = 0;
uint32_t FillOrder = 0;
TiffEntryValues StripOffsets;
uint32_t RowsPerStrip = 0;
TiffEntryValues StripByteCounts;
uint32_t T4Options = 0;
int32_t MicrOffset = 0;
int32_t MicrCount = 0;

void ResetImageFields() {
    ImageWidth = ImageLength = Compression = 0;
    Photometric = SamplesPerPixel = FillOrder = RowsPerStrip = T4Options = 0;
    BitsPerSample = StripOffsets = StripByteCounts = TiffEntryValues{};
    MicrOffset = MicrCount = 0;
}
