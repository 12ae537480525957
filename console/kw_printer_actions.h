#pragma once
#include <string>
#include <vector>

#include "console/command_list.h"
#include "console/kw_console.h"

// The printer buttons of the KW page and its start-up check. Each acts on the port selected in
// the console, shows its faults on the page (`show`) and traps its own errors.

// Download Firmware: sends the FLASH file of [KWPRINTER], or its BOOT file when there is no
// FLASH, through the console's send, which starts the download the file's extension selects.
void SendKwFirmware(KwConsole& console, const PageLine& show);

// Send: the stored command of list line `index` (from 0) with its reply count, from the
// console's command boxes.
void SendKwConfigCommand(KwConsole& console, const std::vector<CommandRecord>& commands,
                         int index, const PageLine& show);

// Display Firmware Version: for each line D01 .. of [KWPRINTER] (label,command,type,count,start,
// length) writes the command, waits for its reply, and shows the label and the part of the
// console's response text that the line names. Text display again afterwards.
void DisplayKwFirmwareVersion(KwConsole& console, const PageLine& show);

// Reset Printer: the reset command for a ready port, which also arms its link watchdog.
void ResetKwPrinter(KwConsole& console, const PageLine& show);

// The check a second after the page loads. When the selected port is not on, shows how to
// resolve it and answers false: the page then disables its printer buttons. Otherwise a
// command line the program was started with is sent whole as a file name.
bool KwPortStartCheck(KwConsole& console, const std::string& commandLine, const PageLine& show);
