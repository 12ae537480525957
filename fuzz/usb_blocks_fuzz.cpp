// Fuzz target for the USB port's block handling: read cycles of any stop code, count and block
// size on a printer-class or native port, and what the device's read pipe brings in any pieces,
// with failed reads and reads that come back empty after a long silence. The port hands out the
// device's bytes in order, none lost or doubled, with only the acknowledge that stands in for a
// silent printer added. Both ports stay open from one input to the next; each input ends with
// its device's reads used up and the reader stopped.
#include <cstdint>
#include <functional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/reply_input.h"
#include "platform/dispatcher.h"
#include "platform/win_error.h"
#include "ports/port_interface.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_usb_backend.h"
#include "usb/usb_port.h"
#include "usb/usb_reader.h"

namespace {

constexpr int64_t kStepLimitMs = 5000;
const char* const kDevice = "\\\\?\\usb#vid_1f7e&pid_0001#5&1#{c12127c7-8258-4929-8574-4278b946cd69}";

bool waitUntil(const std::function<bool()>& done) {
    return platform::dispatcher().waitFor(kStepLimitMs, done);
}

// A device in memory and the port open on it.
struct OpenDevice {
    OpenDevice(const char* key, testsupport::FakeClock& clock) : port(settings()) {
        usb.useClock(&clock);
        check(port.OpenComm(key));
    }
    UsbSettings settings() {
        usb.addInterface(kDevice);
        UsbSettings made = UsbSettings::printerUtility();
        made.backendFactory = usb.factory();
        return made;
    }
    testsupport::FakeUsb usb;
    clsUSB port;
};

// Real time for the waits, a clock of its own for what the reads take.
struct Devices {
    Devices() : native("USB, N", installed(clock)), printerClass("USB, P", clock) {}
    static testsupport::FakeClock& installed(testsupport::FakeClock& clock) {
        platform::dispatcher(); // made on the steady clock before the fake one is installed
        platform::setClock(&clock);
        return clock;
    }
    testsupport::FakeClock clock;
    OpenDevice native;
    OpenDevice printerClass;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Devices devices;
    ReplyInput input(data, size);
    OpenDevice& device = input.byte() % 2 == 0 ? devices.native : devices.printerClass;
    clsUSB& port = device.port;
    testsupport::FakeUsb& usb = device.usb;

    std::string expected; // what the device sent, with the acknowledges put in for it
    std::string taken;
    const auto collect = [&] {
        if (port.BlockIsComplete())
            taken += port.GetReadData();
    };
    while (!input.empty()) {
        const int32_t code = 1 + static_cast<int32_t>(input.upTo(3));
        port.ReadCount(input.whole());
        port.BlockCount(input.whole());
        check(port.ReadComm(code));
        const uint32_t reads = input.upTo(7);
        for (uint32_t i = 0; i < reads && !input.empty(); ++i) {
            const uint8_t kind = input.byte();
            collect();
            if (kind == 0) {
                usb.queueRead({std::string(), platform::kErrorGenFailure, 0});
                check(waitUntil([&] { return port.ReadStopped(); }));
                collect();
            } else if (kind == 1 && port.StopRead() == STOP_R_CONTINUE && !port.ReadStopped() &&
                       taken.size() == expected.size()) {
                // The reader waits on the pipe, which brings nothing for longer than the printer
                // is allowed to stay silent.
                usb.queueRead({std::string(), 0, clsUSBRd::kAcknowledgeSilenceMs + 1});
                check(waitUntil([&] {
                    collect();
                    return taken.size() > expected.size() || port.ReadStopped();
                }));
                if (taken.size() > expected.size())
                    expected += clsUSBRd::kAcknowledge;
            } else {
                const std::string piece = input.piece();
                usb.queueRead({piece, 0, 0});
                expected += piece;
                // The piece is taken in, or the run has stopped and it waits in the pipe.
                check(waitUntil([&] {
                    collect();
                    return taken.size() == expected.size() || port.ReadStopped();
                }));
            }
            check(expected.compare(0, taken.size(), taken) == 0);
        }
    }
    // A failed read ends the run; cycles that take everything use up what still waits.
    usb.queueRead({std::string(), platform::kErrorGenFailure, 0});
    while (usb.readsQueued() > 0) {
        if (port.ReadStopped()) {
            port.ReadCount(INT32_MAX);
            port.BlockCount(clsUSBRd::kMaxRequest);
            check(port.ReadComm(STOP_R_NUM));
        }
        check(waitUntil([&] {
            collect();
            return port.ReadStopped();
        }));
    }
    check(waitUntil([&] { return port.ReadStopped(); }));
    collect();
    check(taken == expected);
    return 0;
}
