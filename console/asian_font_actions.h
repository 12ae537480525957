#pragma once
#include <string>

#include "console/kw_console.h"

// The script buttons and the start-up check of the KW Asian-font page. Both act on the port
// selected in the console and show their lines on the page (`show`).

// The keys of [KWASPRINTER] that name the scripts of the page's buttons.
inline constexpr const char* kAllocateKey = "ALLOCATE";
inline constexpr const char* kChineseKey = "DLOADCHINESE";
inline constexpr const char* kKanjiKey = "DLOADKANJI";
inline constexpr const char* kKoreanKey = "DLOADKOREAN";
inline constexpr const char* kDiagnosticKey = "DIAGNOSTIC";

// Sends the script file that `key` names (relative to the program folder) through the console's
// send, which runs it on the selected port. The key is read at every call.
void RunFontScript(KwConsole& console, const std::string& key, const PageLine& show);

// The check half a second after the page loads: true when the selected port is on; otherwise
// shows how to resolve it and answers false. Nothing is disabled either way.
bool AsianFontPortStartCheck(KwConsole& console, const PageLine& show);
