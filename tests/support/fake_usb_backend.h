#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/usb_backend.h"

namespace testsupport {

class FakeClock;

// USB devices in memory. Every backend that factory() makes shares this one state, so a test sets
// up interfaces and scripted reads, hands factory() to the port, and looks at what the port did.
// Reads block until a scripted read is queued or the pipe is cancelled.
class FakeUsb {
public:
    struct Read {
        std::string bytes;  // handed out at most the request size at a time
        int error = 0;      // non-zero: the read fails with this code
        int64_t takesMs = 0; // time the read takes on the fake clock (see useClock)
    };

    FakeUsb();

    void addInterface(const std::string& path);
    void failList(int code);                             // listing the interfaces fails
    void failOpen(const std::string& pipeName, int code); // opening this pipe fails
    void failWrites(int code);
    void queueRead(Read read); // safe from any thread
    void useClock(FakeClock* clock);

    platform::UsbBackendFactory factory();

    std::vector<platform::UsbInterfaceClass> classesAsked() const;
    std::vector<std::string> pipesOpened() const;
    int pipesAlive() const;
    std::vector<std::string> writes() const;
    std::vector<int> readSizes() const; // request size of every read that began
    size_t readsQueued() const;         // scripted reads that no read has used up yet
    int cancels() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace testsupport
