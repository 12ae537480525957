#include "imaging/tiff_state.h"

std::string TiffErrText;
std::string TiffFileName;
std::string TiffBuffer;
int32_t IfdPosition = 0;
int32_t ImageCount = 0;
int32_t ImageWidth = 0;
int32_t ImageLength = 0;
int32_t Compression = 0;
int32_t StripOffset = 0;
int32_t StripByteCount = 0;
int32_t MicrOffset = 0;
int32_t MicrCount = 0;

void ResetImageFields() {
    ImageWidth = ImageLength = Compression = 0;
    StripOffset = StripByteCount = 0;
    MicrOffset = MicrCount = 0;
}
