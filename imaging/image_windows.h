#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Where the image window frmImage and its controls go, in twips, for an image of `width` by
// `height` pixels. The window is placed at left 0, top 0.
struct ImageWindowLayout {
    int64_t windowWidth = 0;
    int64_t windowHeight = 0;
    int64_t pictureLeft = 0;   // Image1, the bitmap scaled to its size
    int64_t pictureTop = 0;
    int64_t pictureWidth = 0;
    int64_t pictureHeight = 0;
    int64_t closeLeft = 0;     // btnExit
    int64_t closeTop = 0;
    int64_t micrLabelLeft = 0; // lblMicr
    int64_t micrLabelTop = 0;
    int64_t micrTextLeft = 0;  // txtMicr
    int64_t micrTextTop = 0;
};

// Design sizes of frmImage's controls that the layout builds on (twips).
inline constexpr int64_t kCloseButtonWidth = 1455;
inline constexpr int64_t kMicrLabelWidth = 615;

ImageWindowLayout imageWindowLayout(int64_t width, int64_t height);

// The windows of the image tools, as the core reaches them: the console's picture, the image
// window frmImage and the tag window frmTags. Paths are host paths. A picture that cannot be
// loaded raises platform::RuntimeError, which the caller's error trap reports.
class ImageWindows {
public:
    virtual ~ImageWindows() = default;

    // The console's picture Image1: loaded with `blankBitmap`, then with `bitmap`, made visible.
    virtual void showInConsole(const std::string& blankBitmap, const std::string& bitmap) = 0;

    // frmImage: Image1 loaded with `blankBitmap`, the window and its controls laid out, Image1
    // loaded with `bitmap`, the window shown (not modal).
    virtual void showImage(const ImageWindowLayout& layout, const std::string& blankBitmap,
                           const std::string& bitmap) = 0;

    // frmImage: txtMicr and lblMicr made visible, txtMicr given `text`, the window shown.
    virtual void showMicr(const std::string& text) = 0;

    // frmImage: txtMicr and lblMicr hidden; the window is loaded but not shown.
    virtual void hideMicr() = 0;

    // frmTags: lstHeader cleared and filled with `lines`, the window placed at left 0, top 0
    // and shown.
    virtual void showTags(const std::vector<std::string>& lines) = 0;
};

// The windows in use; null (nothing shown) until the program installs its own.
ImageWindows* imageWindows();
void setImageWindows(ImageWindows* windows);
