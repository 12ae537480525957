#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/image_windows.h"
#include "imaging/ui/console_picture.h"

class frmImage;
class frmTags;

// The windows of the image tools on Qt: the console's picture, the image window frmImage and
// the tag window frmTags. Each window is made on first use and stays loaded until it is closed;
// the next use makes it again with its design layout. Texts are shown with Latin-1.
class QtImageWindows : public ImageWindows {
public:
    // `console` gives the console's picture, or null while there is no console.
    explicit QtImageWindows(std::function<ConsolePicture*()> console);
    ~QtImageWindows() override;
    QtImageWindows(const QtImageWindows&) = delete;
    QtImageWindows& operator=(const QtImageWindows&) = delete;

    void showInConsole(const std::string& blankBitmap, const std::string& bitmap) override;
    void showImage(const ImageWindowLayout& layout, const std::string& blankBitmap,
                   const std::string& bitmap) override;
    void showMicr(const std::string& text) override;
    void hideMicr() override;
    void showTags(const std::vector<std::string>& lines) override;

    // The windows while they are loaded; null when not.
    frmImage* imageForm() const { return image_.get(); }
    frmTags* tagsForm() const { return tags_.get(); }

private:
    frmImage& loadImageForm();
    frmTags& loadTagsForm();

    std::function<ConsolePicture*()> console_;
    std::unique_ptr<frmImage> image_;
    std::unique_ptr<frmTags> tags_;
};
