/*
 * Reaches native-driver USB devices through libusb. forEachInterface() walks the devices whose
 * vendor id is listed and that have a vendor-specific interface with bulk endpoints both ways.
 * interfaces() collects their paths, and openPipe() opens and claims the matching device. A Claim
 * holds the open handle and a share of the libusb Context, and claims_ keeps a weak reference per
 * device path, so the read and write pipes of one device share a single claim. That claim is
 * released when the last pipe goes. NativePipe writes with blocking bulk transfers and reads with
 * asynchronous ones that cancel() can end from another thread.
 */
#include "platform/usb_native_backend.h"

#include <libusb.h>
#include <strings.h>

#include <algorithm>
#include <climits>
#include <mutex>

#include "platform/usb_halt_retry.h"
#include "platform/usb_packet_buffer.h"
#include "platform/win_error.h"

namespace platform {

// LIBUSB_ERROR_ACCESS and LIBUSB_ERROR_BUSY both become access denied. Any libusb code not listed
// becomes the general-failure code.
int winErrorFromLibusb(int libusbError) {
    switch (libusbError) {
    case LIBUSB_SUCCESS: return kErrorSuccess;
    case LIBUSB_ERROR_INVALID_PARAM: return kErrorInvalidParameter;
    case LIBUSB_ERROR_ACCESS:
    case LIBUSB_ERROR_BUSY: return kErrorAccessDenied;
    case LIBUSB_ERROR_NO_DEVICE: return kErrorDeviceNotConnected;
    case LIBUSB_ERROR_NOT_FOUND: return kErrorFileNotFound;
    case LIBUSB_ERROR_TIMEOUT: return kErrorSemTimeout;
    case LIBUSB_ERROR_INTERRUPTED: return kErrorOperationAborted;
    default: return kErrorGenFailure;
    }
}

struct UsbNativeBackend::Context {
    // The result of libusb_init is kept so that forEachInterface() can report a failed start
    // instead of using the session.
    Context() { initResult = libusb_init(&session); }
    ~Context() {
        // libusb_exit is called only for a session that was actually created.
        if (initResult == LIBUSB_SUCCESS)
            libusb_exit(session);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    libusb_context* session = nullptr;
    int initResult;
};

struct UsbNativeBackend::Interface {
    std::string path;
    int number = 0;
    unsigned char endpointOut = 0;
    unsigned char endpointIn = 0;
    int packetSizeIn = 0;
};

struct UsbNativeBackend::Claim {
    Claim(std::shared_ptr<Context> owner, libusb_device_handle* device, const Interface& found)
        : context(std::move(owner)), handle(device), interface(found) {}
    // The interface is released before the handle is closed. The context member is destroyed only
    // after this body runs, so the session is still alive for both calls.
    ~Claim() {
        libusb_release_interface(handle, interface.number);
        libusb_close(handle);
    }
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

    std::shared_ptr<Context> context; // outlives the handle
    libusb_device_handle* handle;
    Interface interface;
};

namespace {

// Runs inside libusb event handling on the reader thread. Setting the flag ends the wait loop in
// transferIn().
void LIBUSB_CALL transferDone(libusb_transfer* transfer) {
    *static_cast<int*>(transfer->user_data) = 1;
}

// Both directions of a claimed interface. Reads run as asynchronous transfers so that cancel()
// can end one that is under way.
class NativePipe : public UsbPipe {
public:
    NativePipe(std::shared_ptr<UsbNativeBackend::Claim> claim, UsbPipeTimes times)
        : claim_(std::move(claim)), times_(times), packets_(claim_->interface.packetSizeIn) {}

    int read(char* buffer, int size) override {
        // A zero or negative size is refused before any transfer is submitted.
        if (size <= 0) {
            setLastError(kErrorInvalidParameter);
            return -1;
        }
        // Bytes kept from an earlier transfer are handed out first, without touching the device.
        if (!packets_.empty())
            return packets_.take(buffer, size);

        std::vector<unsigned char> data(static_cast<size_t>(packets_.transferSize(size)));
        const unsigned char endpoint = claim_->interface.endpointIn;
        // A stalled IN endpoint gets one clear-halt and one fresh transfer. A second stall falls
        // through to the default case, which gives the general-failure code.
        const InTransfer in = retryOnceAfterHalt(
            [&] { return transferIn(data); },
            [](const InTransfer& t) { return t.status == LIBUSB_TRANSFER_STALL; },
            [&] { return libusb_clear_halt(claim_->handle, endpoint) == LIBUSB_SUCCESS; });
        if (in.submitError != LIBUSB_SUCCESS) {
            setLastError(winErrorFromLibusb(in.submitError));
            return -1;
        }
        switch (in.status) {
        case LIBUSB_TRANSFER_COMPLETED:
        // A timed-out transfer still keeps whatever arrived before the idle time ran out. If
        // nothing arrived, 0 bytes are kept and the read returns 0, meaning nothing came.
        case LIBUSB_TRANSFER_TIMED_OUT:
            packets_.keep(data.data(), in.got);
            return packets_.take(buffer, size);
        case LIBUSB_TRANSFER_CANCELLED: setLastError(kErrorOperationAborted); return -1;
        case LIBUSB_TRANSFER_NO_DEVICE: setLastError(kErrorDeviceNotConnected); return -1;
        default: setLastError(kErrorGenFailure); return -1;
        }
    }

    bool write(const std::string& bytes) override {
        std::vector<unsigned char> data(bytes.begin(), bytes.end());
        int sent = 0;
        const unsigned char endpoint = claim_->interface.endpointOut;
        // What went out before a halt is not sent again.
        const int result = retryOnceAfterHalt(
            [&] {
                int moved = 0;
                const int outcome = libusb_bulk_transfer(
                    claim_->handle, endpoint, data.data() + sent, static_cast<int>(data.size()) - sent,
                    &moved, timeoutOf(times_.writeMs));
                sent += moved;
                return outcome;
            },
            [](int outcome) { return outcome == LIBUSB_ERROR_PIPE; },
            [&] { return libusb_clear_halt(claim_->handle, endpoint) == LIBUSB_SUCCESS; });
        if (result == LIBUSB_SUCCESS && sent == static_cast<int>(data.size()))
            return true;
        // A call that reports success but moved fewer bytes than asked is reported with the same
        // time-out code as a write that ran out of time.
        setLastError(result == LIBUSB_SUCCESS ? kErrorSemTimeout : winErrorFromLibusb(result));
        return false;
    }

    void cancel() override {
        std::lock_guard lock(mutex_);
        // The flag outlives this call, so every later read fails at submission with the
        // interrupted code, which maps to 995.
        cancelled_ = true;
        // Only a transfer published in inFlight_ under the mutex is cancelled, so cancel() never
        // touches a transfer that transferIn() has already freed.
        if (inFlight_)
            libusb_cancel_transfer(inFlight_);
    }

private:
    struct InTransfer {
        int submitError = LIBUSB_SUCCESS;
        libusb_transfer_status status = LIBUSB_TRANSFER_ERROR;
        int got = 0;
    };

    // One bulk IN transfer into `data`, run asynchronously so that cancel() can end it.
    InTransfer transferIn(std::vector<unsigned char>& data) {
        InTransfer outcome;
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (!transfer) {
            outcome.submitError = LIBUSB_ERROR_NO_MEM;
            return outcome;
        }
        int completed = 0;
        libusb_fill_bulk_transfer(transfer, claim_->handle, claim_->interface.endpointIn,
                                  data.data(), static_cast<int>(data.size()), transferDone,
                                  &completed, timeoutOf(times_.readIdleMs));
        {
            std::lock_guard lock(mutex_);
            // The cancelled flag is checked and the transfer submitted under the same lock as
            // cancel(). A cancel() that comes just before submission is therefore seen here, and
            // one that comes just after finds inFlight_ set.
            outcome.submitError = cancelled_ ? LIBUSB_ERROR_INTERRUPTED : libusb_submit_transfer(transfer);
            if (outcome.submitError != LIBUSB_SUCCESS) {
                libusb_free_transfer(transfer);
                return outcome;
            }
            inFlight_ = transfer;
        }
        // The loop runs in 100 ms slices. It ends only when transferDone() has run, which happens
        // for completion, time-out, stall and cancellation alike.
        while (!completed) {
            timeval slice{0, 100'000};
            // If event handling fails, the transfer is cancelled and the loop keeps waiting for
            // its callback, because a transfer that is still submitted must not be freed.
            if (libusb_handle_events_timeout_completed(claim_->context->session, &slice, &completed) < 0) {
                std::lock_guard lock(mutex_);
                libusb_cancel_transfer(transfer);
            }
        }
        {
            std::lock_guard lock(mutex_);
            // inFlight_ is cleared before the transfer is freed, so a concurrent cancel() cannot
            // reach freed memory.
            inFlight_ = nullptr;
        }
        outcome.status = transfer->status;
        outcome.got = transfer->actual_length;
        libusb_free_transfer(transfer);
        return outcome;
    }

    static unsigned int timeoutOf(int64_t ms) {
        // libusb treats a timeout of 0 as no limit, so 0 or a negative time becomes 1 ms. A time
        // of 4000 stays 4000, and anything above UINT_MAX is capped.
        return static_cast<unsigned int>(std::clamp<int64_t>(ms, 1, UINT_MAX));
    }

    std::shared_ptr<UsbNativeBackend::Claim> claim_;
    const UsbPipeTimes times_;
    UsbPacketBuffer packets_; // reader thread only
    std::mutex mutex_;
    bool cancelled_ = false;
    libusb_transfer* inFlight_ = nullptr;
};

// The first vendor-specific interface of the device with a bulk endpoint each way.
bool findBulkInterface(libusb_device* device, int& number, unsigned char& out, unsigned char& in,
                       int& packetSizeIn) {
    libusb_config_descriptor* config = nullptr;
    // The active configuration is tried first. If it cannot be read, for example on an
    // unconfigured device, configuration 0 is used.
    if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS &&
        libusb_get_config_descriptor(device, 0, &config) != LIBUSB_SUCCESS)
        return false;
    bool found = false;
    for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
        const libusb_interface& candidate = config->interface[i];
        if (candidate.num_altsetting < 1)
            continue;
        const libusb_interface_descriptor& setting = candidate.altsetting[0];
        if (setting.bInterfaceClass != LIBUSB_CLASS_VENDOR_SPEC)
            continue;
        // The endpoints are reset for each candidate interface, so a bulk IN from one interface
        // and a bulk OUT from another never combine.
        out = in = 0;
        for (int e = 0; e < setting.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
            if ((endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK)
                continue;
            if (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) {
                in = endpoint.bEndpointAddress;
                // The low 11 bits of wMaxPacketSize give the packet size: 0x0200 gives 512. If an
                // interface has several bulk IN endpoints, the last one listed wins.
                packetSizeIn = endpoint.wMaxPacketSize & 0x7ff;
            } else {
                out = endpoint.bEndpointAddress;
            }
        }
        if (in != 0 && out != 0) {
            number = setting.bInterfaceNumber;
            found = true;
        }
    }
    libusb_free_config_descriptor(config);
    return found;
}

std::string locationOf(libusb_device* device) {
    std::string location = std::to_string(libusb_get_bus_number(device));
    uint8_t ports[8];
    // libusb_get_port_numbers returns a negative error when the chain is deeper than the array.
    // The loop then does not run, and the location is the bus number alone.
    const int depth = libusb_get_port_numbers(device, ports, sizeof ports);
    for (int i = 0; i < depth; ++i)
        location += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
    return location;
}

} // namespace

UsbNativeBackend::UsbNativeBackend(std::vector<uint16_t> vendorIds, UsbPipeTimes times)
    : vendorIds_(std::move(vendorIds)), times_(times), context_(std::make_shared<Context>()) {}

UsbNativeBackend::~UsbNativeBackend() = default;

// Returns false only when libusb did not start or the device list could not be taken, with the
// last error set. Devices that are skipped do not count as failures. `visit` returns true to stop
// the walk early.
template <typename Visit>
bool UsbNativeBackend::forEachInterface(Visit visit) {
    if (context_->initResult != LIBUSB_SUCCESS) {
        setLastError(winErrorFromLibusb(context_->initResult));
        return false;
    }
    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(context_->session, &devices);
    if (count < 0) {
        setLastError(winErrorFromLibusb(static_cast<int>(count)));
        return false;
    }
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(devices[i], &descriptor) != LIBUSB_SUCCESS ||
            std::find(vendorIds_.begin(), vendorIds_.end(), descriptor.idVendor) == vendorIds_.end())
            continue;
        Interface found;
        if (!findBulkInterface(devices[i], found.number, found.endpointOut, found.endpointIn,
                               found.packetSizeIn))
            continue;
        found.path = usbInterfacePath(descriptor.idVendor, descriptor.idProduct,
                                      locationOf(devices[i]), UsbInterfaceClass::Native);
        if (visit(devices[i], found))
            break;
    }
    // The second argument unreferences the devices. A Claim keeps its own reference through the
    // handle opened during the walk.
    libusb_free_device_list(devices, 1);
    return true;
}

UsbInterfaceList UsbNativeBackend::interfaces() {
    std::vector<std::string> paths;
    if (!forEachInterface([&](libusb_device*, const Interface& found) {
            paths.push_back(found.path);
            return false;
        }))
        return UsbInterfaceList({}, lastError());
    return UsbInterfaceList(std::move(paths));
}

std::unique_ptr<UsbPipe> UsbNativeBackend::openPipe(const std::string& pipeName) {
    std::string devicePath;
    bool writePipe = false;
    if (!splitUsbPipeName(pipeName, devicePath, writePipe)) {
        setLastError(kErrorFileNotFound);
        return nullptr;
    }
    // A device that already has a live claim, for example from its read pipe, gives its write pipe
    // a share of the same claim instead of claiming the interface twice.
    std::shared_ptr<Claim> claim = claims_[devicePath].lock();
    if (claim)
        return std::make_unique<NativePipe>(std::move(claim), times_);
    int failure = kErrorFileNotFound;
    const bool listed = forEachInterface([&](libusb_device* device, const Interface& found) {
        // Paths are compared ignoring case, so a pipe name with upper-case hex digits still finds
        // its device.
        if (strcasecmp(found.path.c_str(), devicePath.c_str()) != 0)
            return false;
        libusb_device_handle* handle = nullptr;
        int result = libusb_open(device, &handle);
        if (result == LIBUSB_SUCCESS) {
            // With auto-detach on, libusb detaches any kernel driver bound to the interface while
            // it is claimed and reattaches it on release.
            libusb_set_auto_detach_kernel_driver(handle, 1);
            result = libusb_claim_interface(handle, found.number);
            if (result == LIBUSB_SUCCESS)
                claim = std::make_shared<Claim>(context_, handle, found);
            else
                libusb_close(handle);
        }
        // The walk stops at the first matching path whether or not it could be opened and claimed,
        // so `failure` carries that device's libusb result. When no path matches, `failure` stays
        // the file-not-found code (2).
        failure = winErrorFromLibusb(result);
        return true;
    });
    if (!listed)
        return nullptr;
    if (!claim) {
        setLastError(failure);
        return nullptr;
    }
    // Only a weak reference is stored, so the claim ends when the last pipe that shares it is
    // destroyed.
    claims_[devicePath] = claim;
    return std::make_unique<NativePipe>(std::move(claim), times_);
}

} // namespace platform
