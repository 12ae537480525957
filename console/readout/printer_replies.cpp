#include "console/readout/printer_replies.h"

#include "platform/text_util.h"

namespace {

// The reply's leading control byte shows as " (xx) ".
constexpr size_t kVersionStart = 6;
constexpr size_t kVersionLength = 4;

} // namespace

// Matches when the model name occurs anywhere in the identity reply, ignoring ASCII case.
bool IdentityNamesModel(const std::string& identityText, const std::string& printerName) {
    return platform::upperAscii(identityText).find(platform::upperAscii(printerName)) !=
           std::string::npos;
}

// A reply of six characters or fewer gives an empty version. substr stops at the end of the text,
// so a short tail yields fewer than four characters.
std::string FirmwareVersion(const std::string& versionText) {
    return versionText.size() > kVersionStart ? versionText.substr(kVersionStart, kVersionLength) : "";
}
