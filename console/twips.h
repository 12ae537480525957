#pragma once
#include <algorithm>
#include <cmath>

// Positions and sizes in the console's files and layout rules are in twips; the windows place
// their controls in pixels, 15 twips to the pixel.
inline constexpr int kTwipsPerPixel = 15;

// A position in twips (any number, as a file may give it) in whole pixels, within what a window
// can place.
inline int twipsToPixels(double twips) {
    constexpr double kLimit = 1'000'000;
    return static_cast<int>(std::lround(std::clamp(twips / kTwipsPerPixel, -kLimit, kLimit)));
}

inline int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }
