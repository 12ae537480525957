/*
 * Helpers shared by the KW pages for building and loading themselves: placing the header labels,
 * the version text, a guarded Form_Load, reading the page's SuPrinters.ini settings, adding status
 * lines and loading the logo. Errors raised inside formLoad and addLine are caught and shown
 * through the page's messageBox callback, when one is given. loadLogo itself throws, so a missing
 * or bad logo ends up in formLoad's box when applySettings runs inside formLoad's load, as the
 * pages do.
 */
#include "console/kw_page_widgets.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QLabel>
#include <QPixmap>

#include "console/kw_printer_file.h"
#include "console/path_text.h"
#include "console/twips.h"
#include "console_line/console_line_writer.h"
#include "platform/paths.h"
#include "platform/runtime_error.h"
#include "portmgr/port_line.h"
#include "widgets/placed_controls.h"

namespace {

// A picture box larger than any screen is not made, whatever the file says.
constexpr double kLargestBoxPixels = 4000;
constexpr int kInvalidPicture = 481;

// Twips become pixels rounded to the nearest whole, held to 0..4000: a negative size gives 0 and a
// huge one gives 4000.
int boxPixels(double twips) {
    return static_cast<int>(std::lround(std::clamp(twips / kTwipsPerPixel, 0.0, kLargestBoxPixels)));
}

} // namespace

namespace kwpage {

Header placeHeader(QWidget& page, const char* title, int titleWidth, int logoX, int logoWidth) {
    Header header;
    header.title = label(&page, title, 20, 8, titleWidth, 32);
    QFont titleFont = header.title->font();
    // The title is six points larger than the label's default font.
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    header.title->setFont(titleFont);
    header.version = label(&page, "Version", 20, 42, 240, 20);
    header.logo = place<QLabel>(&page, logoX, 8, logoWidth, 84);
    return header;
}

QString versionText() {
    return QStringLiteral("Version  %1.%2.%3")
        .arg(PELCOR_VERSION_MAJOR)
        .arg(PELCOR_VERSION_MINOR)
        .arg(PELCOR_VERSION_REVISION);
}

void formLoad(QLabel& version, const std::function<void()>& load,
              const std::function<void(const std::string&)>& messageBox) {
    try {
        version.setText(versionText());
        load();
    } catch (...) {
        if (messageBox)
            messageBox(platform::trappedErrorText("frmMain, Form Load: "));
    }
}

KwPageSettings applySettings(const std::string& section, const PageLine& show, QLabel& logo,
                             bool& usbPromptOn) {
    const KwPageSettings settings = ReadKwPageSettings(section, show);
    usbPromptOn = settings.usbPromptOn;
    if (settings.logo)
        loadLogo(logo, *settings.logo);
    return settings;
}

void addLine(StatusList& list, const std::string& line,
             const std::function<void(const std::string&)>& messageBox) {
    try {
        AddLineInPieces(list, line);
    } catch (...) {
        // The trapped error's number feeds both the shown number and its description.
        const int number = platform::runtimeErrorNumber(std::current_exception());
        if (messageBox)
            messageBox("Display Error " + displayNumber(number) + ": " +
                       platform::runtimeErrorDescription(number));
    }
}

void loadLogo(QLabel& box, const KwLogo& logo) {
    // The box is resized before the file is checked, so it keeps the new size even when loading
    // throws.
    box.resize(boxPixels(logo.widthTwips), boxPixels(logo.heightTwips));
    const std::string path = platform::Paths::toHost(ProgramFolderFile(logo.file));
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw platform::RuntimeError(platform::kFileNotFound);
    QPixmap picture;
    if (!picture.load(pathText(path)))
        throw platform::RuntimeError(kInvalidPicture, "Invalid picture");
    // Scaled contents stretch the picture to the box size taken from the settings, rather than
    // sizing the box to the picture.
    box.setScaledContents(true);
    box.setPixmap(picture);
}

} // namespace kwpage
