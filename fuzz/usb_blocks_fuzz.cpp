// Fuzz target for the USB port's block handling: read cycles of any stop code, count and block
// size on a printer-class or native port, and what the device's read pipe brings in any pieces,
// with failed reads and reads that come back empty after a long silence. The port hands out the
// device's bytes in order, none lost or doubled, with only the acknowledges that stand in for a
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

struct SentMatch {
    bool fits = false;  // `taken` is a start of what was sent, acknowledges put in
    bool whole = false; // all of it
};

// Whether the port handed out the device's bytes in order, none lost or doubled, with at most
// `silences` acknowledges put in for a silent printer.
SentMatch matchSent(const std::string& taken, const std::string& sent, size_t silences) {
    size_t matched = 0;
    size_t acknowledges = 0;
    for (const char c : taken) {
        if (matched < sent.size() && c == sent[matched])
            ++matched;
        else if (c == clsUSBRd::kAcknowledge && acknowledges < silences)
            ++acknowledges;
        else
            return {};
    }
    return {true, matched == sent.size()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Devices devices;
    ReplyInput input(data, size);
    OpenDevice& device = input.byte() % 2 == 0 ? devices.native : devices.printerClass;
    clsUSB& port = device.port;
    testsupport::FakeUsb& usb = device.usb;

    std::string sent;     // what the device sent
    size_t silences = 0;  // reads that brought nothing after a long silence
    std::string taken;
    const auto collect = [&] {
        if (port.BlockIsComplete())
            taken += port.GetReadData();
    };
    // Every read the device was given is used up and what it brought collected, or the run
    // has stopped and the rest waits in the pipe.
    const auto settled = [&] {
        return waitUntil([&] {
            collect();
            const SentMatch match = matchSent(taken, sent, silences);
            return (match.whole && usb.readsQueued() == 0) || port.ReadStopped();
        });
    };
    while (!input.empty()) {
        const int32_t code = 1 + static_cast<int32_t>(input.upTo(3));
        port.ReadCount(input.whole());
        port.BlockCount(input.whole());
        check(port.ReadComm(code));
        const uint32_t reads = input.upTo(7);
        for (uint32_t i = 0; i < reads && !input.empty(); ++i) {
            const uint8_t kind = input.byte();
            if (kind == 0) {
                usb.queueRead({std::string(), platform::kErrorGenFailure, 0});
            } else if (kind == 1) {
                usb.queueRead({std::string(), 0, clsUSBRd::kAcknowledgeSilenceMs + 1});
                ++silences;
            } else {
                const std::string piece = input.piece();
                usb.queueRead({piece, 0, 0});
                sent += piece;
            }
            check(settled());
            check(matchSent(taken, sent, silences).fits);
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
    collect();
    const SentMatch match = matchSent(taken, sent, silences);
    check(match.fits && match.whole);
    return 0;
}
