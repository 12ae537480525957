#pragma once
#include <functional>
#include <string>

#include "console/kw_console.h"

// Switching the USB interface of a KW printer and of the program, for both KW pages. All of it
// acts on the port selected in the console.

enum class UsbMode { Native, PrinterClass };

// What a printer-side switch needs of its page.
struct UsbSwitchPage {
    KwConsole& console;
    PageLine show;                                   // the page's own status lines
    std::function<void(const std::string&)> messageBox; // a box with an OK button; waits for it
    bool usbPromptOn = true; // ask the user to replug the cable instead of waiting 5000 ms
};

// Printer side: sends the printer the command that switches its USB interface to `mode` and
// resets it. When the printer is reached through the program's USB port, that port is moved to
// the new interface, opened again and the port table saved; on other links the printer's reset
// is queued for the engine and the link watchdog brings the link back. The engine stays off the
// port until the switch is done; the other ports go on.
void SetPrinterUsbMode(UsbSwitchPage& page, UsbMode mode);

// Program side: the selected port's line becomes the USB line of `mode`, whatever link it
// described, and the port table is saved; the program uses it from its next start. Nothing is
// sent or shown. With no port selected only the save runs.
void SetProgramUsbMode(KwConsole& console, UsbMode mode);

// The port lines the switches write.
inline constexpr const char* kNativeUsbLine = "USB, Native, ON";
inline constexpr const char* kPrinterClassUsbLine = "USB, PRINTER CLASS, ON";
