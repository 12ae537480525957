#pragma once
#include <cstdint>
#include <string>

#include "ports/overlapped_port.h"

// A printer on a parallel port ("LPTn", or any name the system can open). Unlike the serial port
// it keeps no read outstanding between cycles: ReadComm makes a read request, and polls of
// ReadIsComplete take in each finished read and ask for the next until the target is reached.
// Short waits yield to the window system: 4 ms around reads, 15 ms before a write while a read is
// outstanding.
class clsLPT : public OverlappedPort {
public:
    clsLPT() : OverlappedPort("clsLPT") {
        target_ = 1;
        stopCode_ = STOP_R;
    }

    bool OpenComm(const std::string& CommDeviceName) override;
    // Cancels what is outstanding and closes the device; harmless when closed.
    bool CloseComm() override;
    bool WriteComm(const std::string& sLine) override;
    bool ReadComm(int32_t lReadFlg) override;
    // True when the total has reached the target, and also when a read request it had to make
    // failed: LastError then holds why, so that the caller stops instead of polling for ever.
    bool ReadIsComplete() override;
    // Starts a watch for line events; true even when it could not start (LastError says why).
    bool EventWatchStartedOk(uint32_t lMask) override {
        watchLineEvents(lMask);
        return true;
    }

    bool ReadStopped() override { return readStopped_; }
    void ReadStopped(bool value) override { readStopped_ = value; }
    // Takes in a finished read request without counting it towards the target; it ends the
    // request whether it brought bytes or ended empty.
    bool DataAvailable() override;
    bool PollDev() override;

    // Waits `iTime` ms, yielding to the window system.
    void WaitTimeLPT(int16_t iTime);

private:
    bool StartInput(int32_t n);
    int32_t nextReadSize() const;
    // The total back to 0; target and block size stay.
    void cycleCollected() override { total_ = 0; }

    bool readStopped_ = true; // no read request is outstanding for the cycle
};
