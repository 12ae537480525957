/*
 * Backs the image tools' window calls with Qt widgets. load creates frmImage or frmTags on first
 * use and arms its onUnload. showImage and showMicr fill the image window, showTags fills the tag
 * window, and showInConsole passes to the console's picture obtained from the supplied function.
 */
#include "imaging/ui/qt_image_windows.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "imaging/ui/image_window.h"
#include "imaging/ui/picture_box.h"
#include "imaging/ui/tag_window.h"
#include "platform/qt/latin1_text.h"
#include "platform/runtime_error.h"

namespace {

// A window that unloads is let go of at once and deleted by the event loop, after the handler
// that closed it has returned; the next use makes a new one.
template <typename Form>
Form& load(std::unique_ptr<Form>& form) {
    if (!form) {
        form = std::make_unique<Form>();
        // The lambda captures the member pointer by reference and the form it was made for. The
        // check keeps a late callback from an earlier window from releasing a newer one.
        form->onUnload = [&form, loaded = form.get()] {
            if (form.get() == loaded)
                form.release()->deleteLater();
        };
    }
    return *form;
}

} // namespace

QtImageWindows::QtImageWindows(std::function<ConsolePicture*()> console)
    : console_(std::move(console)) {}

QtImageWindows::~QtImageWindows() = default;

frmImage& QtImageWindows::loadImageForm() { return load(image_); }

frmTags& QtImageWindows::loadTagsForm() { return load(tags_); }

void QtImageWindows::showInConsole(const std::string& blankBitmap, const std::string& bitmap) {
    // An empty function, or one that returns null, raises error 91.
    ConsolePicture* console = console_ ? console_() : nullptr;
    if (!console)
        throw platform::RuntimeError(platform::kObjectVariableNotSet);
    console->ShowPicture(blankBitmap, bitmap);
}

void QtImageWindows::showImage(const ImageWindowLayout& layout, const std::string& blankBitmap,
                               const std::string& bitmap) {
    frmImage& form = loadImageForm();
    // The blank bitmap is loaded before the layout changes and the real bitmap after it.
    form.Image1->LoadPicture(blankBitmap);
    form.Layout(layout);
    form.Image1->LoadPicture(bitmap);
    form.show();
    form.raise();
}

void QtImageWindows::showMicr(const std::string& text) {
    frmImage& form = loadImageForm();
    // Both controls are made visible again, since hideMicr may have hidden them.
    form.txtMicr->setVisible(true);
    form.lblMicr->setVisible(true);
    form.txtMicr->setText(latin1(text));
    form.show();
    form.raise();
}

void QtImageWindows::hideMicr() {
    // This loads the window if needed but does not show it.
    frmImage& form = loadImageForm();
    form.txtMicr->setVisible(false);
    form.lblMicr->setVisible(false);
}

void QtImageWindows::showTags(const std::vector<std::string>& lines) {
    frmTags& form = loadTagsForm();
    // Cleared first, so the new lines replace the old ones.
    form.lstHeader->clear();
    for (const std::string& line : lines)
        form.lstHeader->addItem(latin1(line));
    form.move(0, 0);
    form.show();
    form.raise();
}
