/*
 * Holds the lean build's USB state in file-level data: the backend, the two pipes and the last
 * error text. OpenUSB creates a native-class backend through a replaceable factory and opens both
 * pipes. WriteUSB uses only the write pipe, and CloseUSB releases everything. Every failure path
 * in OpenUSB calls releasePipes, so the pipes and the backend are dropped together.
 */
#include "dltool_lean/usb_module.h"

#include <memory>
#include <utility>

#include "platform/runtime_error.h"
#include "platform/win_error.h"

namespace {

platform::UsbBackendFactory& backendFactory() {
    // The factory starts as the platform's own backend maker and SetUsbModuleBackend replaces it.
    // An empty factory makes OpenUSB throw an object-not-set error, which it then traps.
    static platform::UsbBackendFactory factory = platform::makeUsbBackend;
    return factory;
}

// Module data: the backend that opened the pipes lives as long as they do.
std::unique_ptr<platform::UsbBackend> usbBackend;
std::unique_ptr<platform::UsbPipe> UsbWriteHandle;
std::unique_ptr<platform::UsbPipe> UsbReadHandle;
std::string UsbError;

// Appends the platform's last error code to the heading: "Invalid Write " with code 5 gives
// "Invalid Write 5".
std::string codeText(const std::string& heading) { return heading + std::to_string(platform::lastError()); }

void releasePipes() {
    // The pipes are released before the backend that opened them.
    UsbWriteHandle.reset();
    UsbReadHandle.reset();
    usbBackend.reset();
}

} // namespace

bool OpenUSB() {
    try {
        releasePipes();
        UsbError.clear();
        usbBackend = backendFactory() ? backendFactory()(platform::UsbInterfaceClass::Native) : nullptr;
        if (!usbBackend)
            throw platform::RuntimeError(platform::kObjectVariableNotSet);
        std::string path;
        // Only interface 0 is tried; when it has no path, no printer was found.
        if (!usbBackend->interfaces().path(0, path)) {
            UsbError = codeText(kUsbNotFound);
            releasePipes();
            return false;
        }
        UsbWriteHandle = usbBackend->openPipe(path + platform::kUsbWritePipeSuffix);
        if (!UsbWriteHandle) {
            UsbError = codeText("Invalid Write Handle Error: ");
            releasePipes();
            return false;
        }
        UsbReadHandle = usbBackend->openPipe(path + platform::kUsbReadPipeSuffix);
        if (!UsbReadHandle) {
            UsbError = codeText("Invalid Read Handle Error: ");
            releasePipes();
            return false;
        }
        return true;
    } catch (...) {
        UsbError = platform::trappedErrorText("OpenUSB Error: ");
        releasePipes();
        return false;
    }
}

bool WriteUSB(const std::string& data) {
    try {
        UsbError.clear();
        if (!UsbWriteHandle) {
            // With no pipe open, the error text carries the invalid-handle code rather than the
            // system's last error.
            UsbError = "Invalid Write " + std::to_string(platform::kErrorInvalidHandle);
            return false;
        }
        if (!UsbWriteHandle->write(data)) {
            UsbError = codeText("Invalid Write ");
            return false;
        }
        return true;
    } catch (...) {
        UsbError = platform::trappedErrorText("WriteUSB Error: ");
        return false;
    }
}

bool CloseUSB() {
    // The result is true only when a read pipe was there to close, so a second call gives false.
    const bool readPipeOpen = UsbReadHandle != nullptr;
    releasePipes();
    return readPipeOpen;
}

std::string UsbModuleError() { return UsbError; }

void SetUsbModuleBackend(platform::UsbBackendFactory factory) { backendFactory() = std::move(factory); }
