#pragma once
#include <cstdint>
#include <string>

class clsDCB;

// Read stop codes: how a read cycle ends.
enum ReadStopCode : int32_t {
    STOP_R = 1,          // stop after the block being read
    STOP_R_NUM = 2,      // stop when ReadCount bytes have come
    STOP_R_CONTINUE = 3, // keep reading
    STOP_R_FORCE = 4,    // stop now
};

// The members every port offers and every caller uses. Operations never throw: they return
// false (or an empty text) and keep the reason in LastError.
//
// Read cycle: ReadCount(n), then BlockCount(b) (starts the running total afresh; a threaded port
// counts the bytes that already wait uncollected), ReadComm(stopCode),
// poll ReadIsComplete / BlockIsComplete / DataAvailable while yielding, GetReadData on a block or
// at completion. Writes: wait for WriteIsComplete, WriteComm, poll WriteIsComplete again.
class PortInterface {
public:
    virtual ~PortInterface() = default;

    virtual bool OpenComm(const std::string& CommDeviceName) = 0;
    virtual bool CloseComm() = 0;
    virtual bool WriteComm(const std::string& sLine) = 0;
    // True when no write is outstanding.
    virtual bool WriteIsComplete() = 0;
    // True when the write that the last WriteIsComplete found ended did not go out whole: it
    // failed, timed out or went out short, and LastError says why. A port whose writes end
    // inside WriteComm reports there and never here.
    virtual bool WriteFailed() const { return false; }
    virtual bool ReadComm(int32_t lReadFlg) = 0;
    virtual bool ReadIsComplete() = 0;
    // True when the read cycle that ReadIsComplete reports ended because reading failed (the
    // device went, the link dropped) rather than because its count came; LastError says why.
    // GetReadData, which takes what came before the failure, ends the cycle and clears it.
    virtual bool ReadFailed() const { return false; }
    virtual bool BlockIsComplete() = 0;
    virtual std::string GetReadData() = 0;
    virtual bool ReadShutdown(int32_t lType) = 0;

    virtual bool ReadStopped() = 0;
    virtual void ReadStopped(bool value) { (void)value; }

    virtual int32_t StopRead() const = 0;
    virtual void StopRead(int32_t code) = 0;

    virtual bool DataAvailable() = 0;

    virtual int32_t ReadCount() const = 0;
    virtual void ReadCount(int32_t count) = 0;
    virtual int32_t BlockCount() const = 0;
    virtual void BlockCount(int32_t count) = 0;

    virtual std::string LastError() const { return lastError_; }
    virtual bool PollDev() = 0;

    // Gives up the read cycle under way without a word to the printer (the console's Cancel): a
    // reader that still runs for it ends, so that nothing keeps the port busy. A port that reads
    // only while it is polled has nothing to end.
    virtual void CancelRead() {}

    // The printer has closed or reset the link: it works again only once the port is opened
    // again. Only a connected link can be lost this way.
    virtual bool LinkLost() const { return false; }
    // The link was lost while the port was idle, and no write or read has reported it yet: the
    // reason, handed out once, so that whoever drives the port shows it when it happens; ""
    // otherwise.
    virtual std::string TakeLinkDrop() { return {}; }

    // Extras of the serial and parallel ports that callers reach on whatever port they hold.
    // A port without them answers false (or nothing) and says so in LastError.
    virtual clsDCB* DCB() { return nullptr; }
    virtual bool ConfigureComm() { return notSupported("ConfigureComm"); }
    virtual bool EventWatchStartedOk(uint32_t lMask) {
        (void)lMask;
        return notSupported("EventWatchStartedOk");
    }
    virtual bool EventOccurred() { return notSupported("EventOccurred"); }

protected:
    // Keeps "<member> is not supported on this port" as the last error; false.
    bool notSupported(const std::string& member);

    std::string lastError_;
};
