/*
 * Reads the KW keys from SuPrinters.ini in the program folder and turns them into optional values,
 * page settings and checked numbers. Every read opens the ini again through readRaw, so each value
 * reflects the file as it is at that moment. A missing key and the value "NONE" both come back as
 * nothing. Numbers are taken from the start of a text, rounded, and checked against the target
 * range before they are narrowed.
 */
#include "console/kw_printer_file.h"

#include <cmath>
#include <limits>

#include "platform/paths.h"
#include "platform/profile_ini.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"
#include "script/number_text.h"
#include "script/parameter_splitter.h"

namespace {

// Used as the default of every read, so a missing key and a key set to NONE look the same.
const char* const kNone = "NONE";

std::string readRaw(const std::string& section, const std::string& key) {
    const platform::ProfileIni ini(SuPrintersPath());
    return ini.getString(section, key, kNone);
}

// The word must be written in upper case. A value shorter than the word is compared whole, so
// "HID" does not match "HIDE".
bool startsWithIgnoringCase(const std::string& value, const std::string& word) {
    return platform::upperAscii(value.substr(0, word.size())) == word;
}

// nearbyint follows the current rounding mode, which by default sends halves to even: "2.5" gives
// 2. The negated range test also sends NaN to Overflow.
double roundedNumber(const std::string& text, double low, double high) {
    const double value = std::nearbyint(leadingNumber(text));
    if (!(value >= low && value <= high))
        throw platform::RuntimeError(platform::kOverflow);
    return value;
}

} // namespace

std::string SuPrintersPath() {
    return platform::Paths::toHost("SuPrinters.ini", platform::Paths::programFolder());
}

std::optional<std::string> ReadKwKey(const std::string& section, const std::string& key) {
    std::string value = readRaw(section, key);
    if (value.empty() || value == kNone)
        return std::nullopt;
    return value;
}

std::optional<std::string> ReadKwFileKey(const std::string& section, const std::string& key) {
    std::optional<std::string> value = ReadKwKey(section, key);
    // Exact "NONE" is already gone; this also drops "NONE.BIN", but the comparison is
    // case-sensitive, so "none.bin" stays.
    if (value && value->compare(0, 4, kNone) == 0)
        return std::nullopt;
    return value;
}

KwPageSettings ReadKwPageSettings(const std::string& section, const PageLine& show) {
    KwPageSettings settings;
    const std::optional<std::string> frame = ReadKwKey(section, "USBFRAME");
    // Both USB flags are set before any check that can end the reading, so they hold even when the
    // logo is missing.
    settings.usbFrameHidden = frame && startsWithIgnoringCase(*frame, "HIDE");
    const std::optional<std::string> prompt = ReadKwKey(section, "USBPROMPT");
    settings.usbPromptOn = !(prompt && startsWithIgnoringCase(*prompt, "DISABLE"));

    // Only the presence of NUMDISP is checked here; its value is read by the firmware-version
    // read-out.
    if (!ReadKwKey(section, "NUMDISP")) {
        show(kInvalidPrinterLine);
        return settings;
    }
    const std::optional<std::string> logo = ReadKwKey(section, "LOGO");
    if (!logo) {
        show("No Logo File Defined");
        return settings;
    }
    KwLogo picture;
    picture.file = CommaField(1, *logo);
    if (picture.file.empty()) {
        show("Missing or Invalid Logo file name in configuration file");
        return settings;
    }
    const std::string height = CommaField(2, *logo);
    if (height.empty()) {
        show("Missing or Invalid Logo height in configuration file");
        return settings;
    }
    const std::string width = CommaField(3, *logo);
    if (width.empty()) {
        show("Missing or Invalid Logo width in configuration file");
        return settings;
    }
    // The logo sizes are used as parsed, with no rounding or range check, unlike NumericValue16
    // and NumericValue32.
    picture.heightTwips = leadingNumber(height);
    picture.widthTwips = leadingNumber(width);
    settings.logo = picture;
    return settings;
}

int16_t NumericValue16(const std::string& text) {
    // After the range check the cast is exact: "12.5" gives 12, while "40000" throws Overflow.
    return static_cast<int16_t>(roundedNumber(text, std::numeric_limits<int16_t>::min(),
                                              std::numeric_limits<int16_t>::max()));
}

int32_t NumericValue32(const std::string& text) {
    return static_cast<int32_t>(roundedNumber(text, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max()));
}

std::string CommaField(int n, const std::string& value) {
    // GetParameter leaves the field in ParamResult, so a later splitter call replaces what this
    // returned.
    if (!GetParameter(n, ',', false, value))
        return {};
    return ParamResult;
}

std::string ProgramFolderFile(const std::string& name) {
    return platform::Paths::join(platform::Paths::programFolder(), name);
}
