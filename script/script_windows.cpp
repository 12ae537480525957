/*
 * Holds the one installed ScriptWindows pointer, null until set.
 */
#include "script/script_windows.h"

namespace {
ScriptWindows* installed = nullptr;
} // namespace

ScriptWindows* scriptWindows() { return installed; }

void setScriptWindows(ScriptWindows* windows) { installed = windows; }
