#pragma once
#include <string>

// The download tool's one status-line writer: adds `text` to the main window's status list
// (MainForm->lstUtilityStatus()) in items of at most 55 characters, keeping at most 99 items.
void Display(const std::string& text);
