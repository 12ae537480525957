#pragma once
#include <cstdint>
#include <string>

#include "ports/port_interface.h"
#include "ports/threaded_read_owner.h"

// The texts a threaded port shows for its own failures.
struct ThreadedPortTexts {
    std::string shutdownError;  // the reader did not stop within kShutdownWaitMs
    std::string shutdownTrap;   // trap prefixes of ReadShutdown, ReadComm, the block event and
    std::string readCommTrap;   // GetReadData
    std::string readEventTrap;
    std::string getReadDataTrap;
};

// A port whose receiving is done by a reader on a thread of its own (TCP, USB). It keeps the read
// cycle: the reader's blocks collect in the receive text until GetReadData takes them; the
// cycle is complete once ReadCount bytes have come or the reader ended it with a failure. Writes
// finish inside WriteComm, so a write is always complete when the next one is asked for.
//
// A derived port opens and closes the device and its reader, writes, and starts a reader run
// (startReader) when a cycle is armed while no run goes on.
class ThreadedPort : public PortInterface, public ThreadedReadOwner {
public:
    bool WriteIsComplete() override { return writeComplete_; }
    bool ReadComm(int32_t lReadFlg) override;
    bool ReadIsComplete() override { return total_ >= readCount_ || runFailed_; }
    bool ReadFailed() const override { return runFailed_; }
    bool BlockIsComplete() override { return blockFlag_; }
    bool DataAvailable() override { return blockFlag_; }
    std::string GetReadData() override;
    bool ReadShutdown(int32_t lType) override;
    // The run under way ends after the printer's next bytes (stop code 1); a derived port whose
    // blocked read can be woken ends it at once.
    void CancelRead() override;

    bool ReadStopped() override { return readStopped_; }
    void ReadStopped(bool value) override { readStopped_ = value; }
    int32_t StopRead() const override { return stopRead_; }
    void StopRead(int32_t code) override { stopRead_ = code; }
    int32_t ReadCount() const override { return readCount_; }
    void ReadCount(int32_t count) override { readCount_ = count; }
    int32_t BlockCount() const override { return blockCount_; }
    // Starts the count of a new cycle. Bytes that came before it and wait uncollected count
    // toward it: they are what GetReadData hands out, and a reply that came between a write and
    // the arming of its read completes the cycle instead of waiting for bytes that never come.
    void BlockCount(int32_t count) override;
    bool ServerMode() const override { return serverMode_; }
    int32_t ReadPending() const override { return readPending_; }
    void ReadPending(int32_t value) override { readPending_ = value; }
    int32_t DriverType() const override { return driverType_; }
    void ReaderError(const std::string& text) override;

    // The bytes ReadShutdown(4) sends so that the printer answers a blocked read.
    static constexpr const char* kForceStopBytes = "\x1d\x04\x01";
    // How long ReadShutdown waits for the reader to stop.
    static constexpr int64_t kShutdownWaitMs = 3000;

protected:
    // `largeReadType`: the DriverType whose running reader ReadComm re-arms with a new count
    // (kNoLargeReads when there is none).
    ThreadedPort(ThreadedPortTexts texts, int32_t largeReadType);

    static constexpr int32_t kNoLargeReads = -1;

    // The state of a freshly opened port: stop code 1, no run, write complete, ReadCount and
    // BlockCount 1, nothing received.
    void resetReadCycle();
    // Starts a reader run for the armed cycle; false with LastError set when it cannot.
    virtual bool startReader() = 0;
    // The reader's block event: bytes into the receive text.
    void ReadTH_oRead(int32_t NumRcvd, const std::string& data);

    std::string receiveText_;
    int32_t readCount_ = 0;
    int32_t blockCount_ = 0;
    int32_t total_ = 0;
    int32_t stopRead_ = 0;
    int32_t readPending_ = 0;
    int32_t driverType_ = 0;
    bool readStopped_ = false;
    bool writeComplete_ = false;
    bool blockFlag_ = false;
    bool serverMode_ = false;
    bool runFailed_ = false; // the reader ended the cycle with a failure

private:
    const ThreadedPortTexts texts_;
    const int32_t largeReadType_;
};
