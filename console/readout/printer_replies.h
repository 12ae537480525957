#pragma once
#include <string>

// The printer's replies to the read-out's identity and version queries, as the received text
// shows them: printable characters as they are, any other byte as " (xx) ".

// The identity reply names the chosen model: its text contains the model's name, both taken in
// upper case. Every reply names the empty model.
bool IdentityNamesModel(const std::string& identityText, const std::string& printerName);

// The firmware version in a version reply: the four characters that follow the reply's leading
// control byte, at most four when the text ends sooner; "" when it holds nothing after that byte.
std::string FirmwareVersion(const std::string& versionText);
