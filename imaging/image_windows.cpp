#include "imaging/image_windows.h"

namespace {

ImageWindows* installedWindows = nullptr;

constexpr int64_t kPictureMargin = 200;      // Image1 left and top
constexpr int64_t kWindowExtraWidth = 400;   // window width beyond the picture
constexpr int64_t kWindowExtraHeight = 1200; // window height beyond the picture
constexpr int64_t kCloseGap = 100;           // from the picture's bottom to the Close button
constexpr int64_t kCloseRightMargin = 600;   // from the Close button to the window's right edge
constexpr int64_t kLargeImage = 1400;        // pixels: larger images are drawn at a smaller scale

} // namespace

ImageWindowLayout imageWindowLayout(int64_t width, int64_t height) {
    int64_t across = 0;
    int64_t down = 0;
    if (width > height) {
        across = down = width < kLargeImage ? 8 : 6;
    } else if (height < kLargeImage) {
        across = 7;
        down = 6;
    } else {
        across = 5;
        down = 4;
    }
    ImageWindowLayout layout;
    layout.pictureWidth = across * width;
    layout.pictureHeight = down * height;
    layout.windowWidth = layout.pictureWidth + kWindowExtraWidth;
    layout.windowHeight = layout.pictureHeight + kWindowExtraHeight;
    layout.pictureLeft = kPictureMargin;
    layout.pictureTop = kPictureMargin;
    layout.closeTop = layout.pictureTop + layout.pictureHeight + kCloseGap;
    layout.closeLeft = layout.windowWidth - kCloseButtonWidth - kCloseRightMargin;
    layout.micrLabelTop = layout.closeTop;
    layout.micrLabelLeft = layout.pictureLeft;
    layout.micrTextTop = layout.closeTop;
    layout.micrTextLeft = layout.micrLabelLeft + kMicrLabelWidth;
    return layout;
}

ImageWindows* imageWindows() { return installedWindows; }

void setImageWindows(ImageWindows* windows) { installedWindows = windows; }
