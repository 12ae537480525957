#pragma once
#include <string>

#include "console/readout/readout_window.h"

inline constexpr size_t kConfigPieceLength = 54;
inline constexpr int kConfigListLimit = 1000;

// The read-out's status writer: adds `text` to the window's list in pieces of 54 characters (an
// empty text as an item of two blanks), brings the last item into view with nothing selected,
// and removes the oldest items while 1000 or more are held, so that at most 999 remain.
void DisplayConfigLine(ConfigReadOutWindow& window, const std::string& text);
