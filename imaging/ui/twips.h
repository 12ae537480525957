#pragma once
#include <algorithm>
#include <cstdint>

#include <QWidget>

// Window layouts are given in twips; the screen has 15 twips to the pixel. Values are rounded to
// the nearest pixel and kept within what a widget can take, so an image of any size gives a
// window size that fits in an int.
inline int twipsToPixels(int64_t twips) {
    constexpr int64_t kTwipsPerPixel = 15;
    constexpr int64_t kLimit = QWIDGETSIZE_MAX;
    const int64_t pixels = twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
    return static_cast<int>(std::clamp(pixels, -kLimit, kLimit));
}

// Places `widget` at a position and size given in twips.
inline void setTwipsGeometry(QWidget& widget, int64_t left, int64_t top, int64_t width,
                             int64_t height) {
    widget.setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                       twipsToPixels(height));
}
