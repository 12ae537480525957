#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "console/kw_console.h"

// The KW keys of SuPrinters.ini in the program folder: [KWPRINTER] for the KW page and
// [KWASPRINTER] for the Asian-font page. Every value is read through the 150-character ini
// buffer with the default "NONE".

inline constexpr const char* kKwPrinterSection = "KWPRINTER";
inline constexpr const char* kKwAsPrinterSection = "KWASPRINTER";
inline constexpr const char* kInvalidPrinterLine = "Invalid line in printer configuration file";

// The host path of SuPrinters.ini.
std::string SuPrintersPath();

// The value of `key`; nothing when the read gives no characters or the value "NONE".
std::optional<std::string> ReadKwKey(const std::string& section, const std::string& key);
// The same for a key that names a file: missing also when its value begins with "NONE".
std::optional<std::string> ReadKwFileKey(const std::string& section, const std::string& key);

// A page's picture: LOGO = file,height,width (the file relative to the program folder, the
// height and width of the picture box in twips).
struct KwLogo {
    std::string file;
    double heightTwips = 0;
    double widthTwips = 0;
};

// What a page takes from its section when it loads.
struct KwPageSettings {
    bool usbFrameHidden = false; // USBFRAME = HIDE
    bool usbPromptOn = true;     // cleared by USBPROMPT = DISABLE
    std::optional<KwLogo> logo;  // nothing when NUMDISP or LOGO is missing or LOGO is incomplete
};

// Reads USBFRAME, USBPROMPT, NUMDISP and LOGO of `section`, in that order. The fault that ends
// the reading is shown on `show`: NUMDISP missing, "No Logo File Defined", or the LOGO field that
// is missing. Run-time errors are left to the caller's trap.
KwPageSettings ReadKwPageSettings(const std::string& section, const PageLine& show);

// The number a text starts with (after blanks: sign, digits, fraction), rounded with halves to
// even; 0 when it starts with none. Run-time error 6 (Overflow) outside the 16-bit or the
// 32-bit range.
int16_t NumericValue16(const std::string& text);
int32_t NumericValue32(const std::string& text);

// Field `n` (from 1) of a comma-separated value, by the parameter splitter's rules; "" when the
// value has no such field.
std::string CommaField(int n, const std::string& value);

// A file named in SuPrinters.ini, completed with the program folder.
std::string ProgramFolderFile(const std::string& name);
