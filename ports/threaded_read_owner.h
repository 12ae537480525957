#pragma once
#include <cstdint>
#include <string>

// What a port's reader (TCP or USB) uses of the port it reads for. Every call comes on the main
// thread, while the reader's blocking work waits on its own thread.
class ThreadedReadOwner {
public:
    virtual ~ThreadedReadOwner() = default;

    // The cycle's stop code and target, read afresh for each block.
    virtual int32_t StopRead() const = 0;
    virtual int32_t ReadCount() const = 0;
    // Told true when the reader's run has ended.
    virtual void ReadStopped(bool value) = 0;
    // A server port: every run first accepts the printer's connection.
    virtual bool ServerMode() const = 0;
    // 1 a read was armed; 2 the port asks a running reader to take up a new count at its next
    // block (the reader sets it back to 1 when it does).
    virtual int32_t ReadPending() const = 0;
    virtual void ReadPending(int32_t value) = 0;
    // The port's read type: under the large-read type every read asks for 512 bytes.
    virtual int32_t DriverType() const = 0;
    // The run ended on its own because of a failure (the link closed, a read failed): the
    // reason, which ends the port's read cycle.
    virtual void ReaderError(const std::string& text) = 0;
};
