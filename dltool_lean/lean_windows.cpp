/*
 * Null until the lean setup window's constructor installs itself here.
 */
#include "dltool_lean/lean_windows.h"

LeanSetupWindow* LeanSetupForm = nullptr;
