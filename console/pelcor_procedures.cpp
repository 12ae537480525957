/*
 * Installs the script, download, image, command-list and read-out procedures once, at
 * construction. The destructor takes back only the image-window hook.
 */
#include "console/pelcor_procedures.h"

#include "console/command_list_window.h"
#include "console/console_window.h"
#include "console/startup_window.h"
#include "imaging/image_windows.h"
#include "imaging/tiff_lines.h"
#include "script/downloads.h"
#include "script/script_interpreter.h"

// The picture lookup reads MainForm each time it is called, not once here.
PelcorProcedures::PelcorProcedures()
    : imageTools_([]() -> ConsolePicture* { return MainForm; }) {
    InstallScriptInterpreter();
    InstallDownloads();
    InstallImageTools();
    InstallCommandListEditor();
    setImageWindows(&imageTools_);
    readOut_.Install();
}

PelcorProcedures::~PelcorProcedures() { setImageWindows(nullptr); }
