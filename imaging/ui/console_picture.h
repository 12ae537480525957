#pragma once
#include <string>

// The console's picture, as the image tools fill it.
class ConsolePicture {
public:
    virtual ~ConsolePicture() = default;
    // Loads the picture `blankBitmap`, then `bitmap`, and brings the picture into sight. Raises
    // the run-time error of a picture that cannot be loaded.
    virtual void ShowPicture(const std::string& blankBitmap, const std::string& bitmap) = 0;
};
