/*
 * Implements clsUSB on ThreadedPort. A backend made by the settings' factory for the chosen
 * interface class lists interfaces and opens pipes; WriteComm writes straight to the write pipe,
 * and the read pipe is handed to the clsUSBRd reader when a cycle starts. OpenComm first releases
 * everything, optionally searches the download tool's product ids, then opens the write pipe, the
 * read pipe and the reader thread in that order, and releases all again on any failure. openings_
 * moves on at each release, so CancelRead can tell whether the port was closed or reopened while
 * it waited.
 */
#include "usb/usb_port.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/dispatcher.h"
#include "platform/runtime_error.h"
#include "platform/win_error.h"

namespace {

// Products the download tool looks for first, in search order; a device path that holds any of
// them (in any letter case) is a match.
const std::array<std::string, 6> kDeviceIds = {
    "vid_1f7e&pid_m420", "vid_1f7e&pid_m430", "vid_1f7e&pid_m460",
    "VID_1f7ePID_M420",  "VID_1f7ePID_M430",  "VID_1f7ePID_M460",
};

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Reads platform::lastError at the moment it is called, so it must directly follow the failing
// call.
std::string codeText(const std::string& label) { return label + std::to_string(platform::lastError()); }

} // namespace

clsUSB::clsUSB() : clsUSB(usbSettings()) {}

// The base is built before any member, from the parameter while it is still whole. settings_ is
// declared before ReadTH, so it is already set when ReadTH reads LargeReadType.
clsUSB::clsUSB(UsbSettings settings)
    : ThreadedPort({"USB ShutDown Error", "clsUSB ReadShutdown Error: ", "clsUSB ReadComm Error: ",
                    "clsUSB Read Event Error: ", "clsUSB, GetReadData Error: "},
                   settings.LargeReadType),
      settings_(std::move(settings)), ReadTH(settings_.LargeReadType) {
    try {
        resetReadCycle();
        blockCount_ = 0;
        ReadTH.oRead = [this](int32_t NumRcvd, const std::string& USBData) {
            ReadTH_oRead(NumRcvd, USBData);
        };
        mstrUSBError = ReadTH.LastRdError();
    } catch (...) {
        mstrUSBError = platform::trappedErrorText("USB Class Init Error: ");
    }
}

clsUSB::~clsUSB() { releaseHandles(); }

void clsUSB::InitUSB(const std::string& sType) {
    try {
        // Only the exact "USB, P" selects the printer class; any other key, lower-case included,
        // is Native.
        if (sType == "USB, P") {
            interfaceClass_ = platform::UsbInterfaceClass::PrinterClass;
            driverType_ = settings_.printerClassDriverType;
        } else {
            interfaceClass_ = platform::UsbInterfaceClass::Native;
            driverType_ = settings_.otherDriverType;
        }
    } catch (...) {
        mstrUSBError = platform::trappedErrorText("clsUSB InitUSB Error: ");
    }
}

void clsUSB::resetPortState() {
    mstrUSBError.clear();
    dropReported_ = false;
    resetReadCycle();
}

// Marks the loss as reported only when the link is lost, so TakeLinkDrop does not report it a
// second time.
void clsUSB::failureReported() {
    if (LinkLost())
        dropReported_ = true;
}

void clsUSB::ReaderError(const std::string&) {
    runFailed_ = true;
    failureReported();
}

std::string clsUSB::TakeLinkDrop() {
    if (dropReported_ || !LinkLost())
        return {};
    dropReported_ = true;
    return "Device Error: " + std::to_string(platform::kErrorDeviceNotConnected);
}

// A missing factory or a null backend throws, and OpenComm's catch turns that into its error text.
std::unique_ptr<platform::UsbBackend> clsUSB::makeBackend() const {
    std::unique_ptr<platform::UsbBackend> backend =
        settings_.backendFactory ? settings_.backendFactory(interfaceClass_) : nullptr;
    if (!backend)
        throw platform::RuntimeError(platform::kObjectVariableNotSet);
    return backend;
}

// The read pipe is cancelled before the reader thread is closed, so a blocked read returns and the
// close does not wait on it. The pipes go only after the reader has stopped.
void clsUSB::releaseHandles() {
    ++openings_;
    if (readPipe_)
        readPipe_->cancel();
    ReadTH.CloseUSBRdThread();
    readPipe_.reset();
    writePipe_.reset();
    backend_.reset();
    readStopped_ = true;
}

bool clsUSB::MatchDeviceId(const std::string& devicePath) const {
    const std::string path = lowerCase(devicePath);
    return std::any_of(kDeviceIds.begin(), kDeviceIds.end(), [&](const std::string& id) {
        return path.find(lowerCase(id)) != std::string::npos;
    });
}

// Walks the list from index 0 until path fails, which leaves the enumeration text and returns an
// empty path. A matching interface is probed by opening its write pipe, which is dropped at once;
// a failed probe records its text and the walk goes on. The backend made here is kept for
// OpenComm.
std::string clsUSB::FindDevice(const std::string& sInterface) {
    InitUSB(sInterface);
    resetPortState();
    backend_ = makeBackend();
    const platform::UsbInterfaceList interfaces = backend_->interfaces();
    std::string path;
    for (int index = 0;; ++index) {
        if (!interfaces.path(index, path)) {
            mstrUSBError = codeText("EnumDevError: ");
            return "";
        }
        if (!MatchDeviceId(path))
            continue;
        if (backend_->openPipe(path + platform::kUsbWritePipeSuffix))
            return path;
        mstrUSBError = codeText("Invalid Write Handle Error: ");
    }
}

bool clsUSB::OpenComm(const std::string& sInterface) {
    try {
        // An open port first lets go of its reader and pipes.
        releaseHandles();

        std::string path;
        if (settings_.searchByDeviceId)
            path = FindDevice(sInterface);
        // An empty path means either no search or no usable match. The plain open then rebuilds
        // the backend, clears the search's error text and takes interface 0.
        if (path.empty()) {
            InitUSB(sInterface);
            resetPortState();
            backend_ = makeBackend();
            if (!backend_->interfaces().path(0, path)) {
                mstrUSBError = codeText("EnumDevError: ");
                releaseHandles();
                return false;
            }
        }

        writePipe_ = backend_->openPipe(path + platform::kUsbWritePipeSuffix);
        if (!writePipe_) {
            mstrUSBError = codeText("Invalid Write Handle Error: ");
            releaseHandles();
            return false;
        }
        // Kept so that CancelRead can open the read pipe of this device again.
        devicePath_ = path;
        readPipe_ = backend_->openPipe(path + platform::kUsbReadPipeSuffix);
        if (!readPipe_) {
            mstrUSBError = codeText("Invalid Read Handle Error: ");
            releaseHandles();
            return false;
        }
        if (!ReadTH.OpenRdThread()) {
            mstrUSBError = ReadTH.LastRdError();
            releaseHandles();
            return false;
        }
        return true;
    } catch (...) {
        mstrUSBError = platform::trappedErrorText("clsUSB OpenComm Error: ");
        releaseHandles();
        return false;
    }
}

// Unlike releaseHandles, reports a reader that failed to close. Because the text is cleared first,
// a second close on a closed port returns true.
bool clsUSB::CloseComm() {
    ++openings_;
    mstrUSBError.clear();
    // A read under way ends at once; the read pipe goes once the reader has stopped.
    if (readPipe_)
        readPipe_->cancel();
    if (!ReadTH.CloseUSBRdThread())
        mstrUSBError = ReadTH.LastRdError();
    readPipe_.reset();
    writePipe_.reset();
    backend_.reset();
    readStopped_ = true;
    return mstrUSBError.empty();
}

bool clsUSB::WriteComm(const std::string& sLine) {
    try {
        // Set first, so a call that fails or throws still leaves the write complete.
        writeComplete_ = true;
        if (sLine.empty())
            throw platform::RuntimeError(platform::kSubscriptOutOfRange);
        // The local copy keeps the pipe alive if the port is closed while the write waits.
        const std::shared_ptr<platform::UsbPipe> pipe = writePipe_;
        if (!pipe) {
            mstrUSBError = "Invalid Write " + std::to_string(platform::kErrorInvalidHandle);
            return false;
        }
        if (!pipe->write(sLine)) {
            mstrUSBError = codeText("Invalid Write ");
            // A failed write on a lost device counts as the report of that loss.
            failureReported();
            return false;
        }
        return true;
    } catch (...) {
        mstrUSBError = platform::trappedErrorText("clsUSB WriteComm Error: ");
        return false;
    }
}

void clsUSB::CancelRead() {
    ThreadedPort::CancelRead();
    if (readStopped_ || !backend_)
        return;
    // The port is free from here: a close that comes while the reader is stopped goes ahead.
    readStopped_ = true;
    const uint64_t opening = openings_;
    try {
        // Stopping the reader serves the window system until the read has ended, and cancels the
        // read pipe for good: a new one takes its place, unless the port was closed or opened
        // again meanwhile.
        ReadTH.CloseUSBRdThread();
        if (opening != openings_)
            return;
        readPipe_ = backend_->openPipe(devicePath_ + platform::kUsbReadPipeSuffix);
        if (!readPipe_)
            mstrUSBError = codeText("Invalid Read Handle Error: ");
        else if (!ReadTH.OpenRdThread())
            mstrUSBError = ReadTH.LastRdError();
    } catch (...) {
        mstrUSBError = platform::trappedErrorText("clsUSB CancelRead Error: ");
    }
}

bool clsUSB::startReader() {
    if (ReadTH.StartRead(readCount_, blockCount_, readPipe_.get(), this))
        return true;
    mstrUSBError = ReadTH.LastRdError();
    return false;
}

// The reader's text wins when it has one: after a failed read, LastError gives "Read Error 1167"
// while mstrUSBError is empty.
std::string clsUSB::LastError() const {
    const std::string readerError = ReadTH.LastRdError();
    return readerError.empty() ? mstrUSBError : readerError;
}

bool clsUSB::PollDev() {
    try {
        return ReadComm(STOP_R);
    } catch (...) {
        mstrUSBError = platform::trappedErrorText("clsUSB PollDev Error: ");
        return false;
    }
}
