#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The two device-interface classes a USB port can open: the USB printer class and the printer
// maker's own (native) driver.
enum class UsbInterfaceClass { PrinterClass, Native };

// The class GUID that ends the device paths of a class, in the lower-case form device paths use.
std::string usbClassGuid(UsbInterfaceClass interfaceClass);

// A device path in the Windows device-interface form:
//   \\?\usb#vid_1f7e&pid_0420#<instance>#{class guid}
// Characters that would break the form ('#', '\', '/', blanks, control characters) in the
// instance are replaced by '_'.
std::string usbInterfacePath(uint16_t vendorId, uint16_t productId, const std::string& instance,
                             UsbInterfaceClass interfaceClass);

// Pipe names are a device path followed by one of these.
inline constexpr const char* kUsbWritePipeSuffix = "\\PIPE01";
inline constexpr const char* kUsbReadPipeSuffix = "\\PIPE00";

// A snapshot of the device interfaces of one class, walked by index.
class UsbInterfaceList {
public:
    // `failure`: the error code every look-up reports when the list could not be taken.
    explicit UsbInterfaceList(std::vector<std::string> paths, int failure = 0);

    // The path of interface `index`. False with lastError(): 259 past the last interface, or
    // the code of the failure that kept the list empty.
    bool path(int index, std::string& out) const;

private:
    std::vector<std::string> paths_;
    int failure_;
};

// Time limits of the pipes.
struct UsbPipeTimes {
    int64_t readIdleMs = 4000; // a read that receives nothing for this long returns 0 bytes
    int64_t writeMs = 5000;    // a write not finished within this fails with 121
};

// One open pipe. read() runs on the port's reader thread; write(), cancel() and destruction run
// on the main thread. The owner cancels and waits for a running read before destroying a pipe.
class UsbPipe {
public:
    virtual ~UsbPipe() = default;

    // Reads at most `size` bytes, blocking until something arrives or the idle time has passed.
    // Returns the count (0: nothing came), or -1 with lastError() (995 once cancel() was called).
    virtual int read(char* buffer, int size) = 0;

    // Sends all of `bytes`. False with lastError() when they could not all be sent (121 when the
    // write time ran out first). A printer-class node that has no room yet is waited for with
    // the dispatcher, which serves the event loop meanwhile.
    virtual bool write(const std::string& bytes) = 0;

    // Ends the read under way, and every later one, with 995. Safe from any thread.
    virtual void cancel() = 0;

    // The device has hung up or gone (its printer was unplugged): nothing more passes. A pipe
    // that watches for this wakes the dispatcher when it happens; one that cannot tell answers
    // false. Safe from any thread.
    virtual bool hungUp() const { return false; }
};

// The devices of one interface class.
class UsbBackend {
public:
    virtual ~UsbBackend() = default;

    // The interfaces present now.
    virtual UsbInterfaceList interfaces() = 0;

    // Opens `pipeName` (a path of interfaces() followed by kUsbWritePipeSuffix or
    // kUsbReadPipeSuffix). Null with lastError() on failure (2 for a name that names nothing).
    virtual std::unique_ptr<UsbPipe> openPipe(const std::string& pipeName) = 0;
};

using UsbBackendFactory = std::function<std::unique_ptr<UsbBackend>(UsbInterfaceClass)>;

// The backends of this machine: the printer-class device nodes named by devices.ini (USBLP) and
// the native driver's devices (USBVID) through libusb. Reads devices.ini at each call.
std::unique_ptr<UsbBackend> makeUsbBackend(UsbInterfaceClass interfaceClass);

// Vendor ids of native-driver devices when devices.ini names none.
std::vector<uint16_t> defaultNativeVendorIds();

// Splits a pipe name into its device path and whether it names the write pipe. False when the
// name ends in neither suffix.
bool splitUsbPipeName(const std::string& pipeName, std::string& devicePath, bool& writePipe);

} // namespace platform
