#pragma once
#include <cstdint>
#include <string>

#include "ports/overlapped_port.h"

// A printer on a COM port. From the moment it is opened the port keeps one read outstanding;
// callers advance it by polling ReadIsComplete or DataAvailable, which take in what the read
// delivered and start the next one at once. Writes are finished by polling WriteIsComplete.
// Every look at an outstanding operation is a zero-time check: no member waits for the device.
//
// The port ignores the stop code it is given: a read cycle ends when the total reaches
// ReadCount. StopRead is the cycle's completion mark: 3 while it runs, 1 once complete.
class clsRS232 : public OverlappedPort {
public:
    clsRS232() : OverlappedPort("clsRS232") {}

    // "COMn" with n from 1 to 16, any case; a trailing "x" marks a USB-to-serial adaptor, whose
    // reads end 10 ms after they start instead of n + 3000 ms. Opens the device, sets the
    // defaults of the settings record on it and starts a one-byte read.
    bool OpenComm(const std::string& CommDeviceName) override;
    // Cancels what is outstanding and closes the device; harmless when closed.
    bool CloseComm() override;
    // Clears the output buffer and starts one write of all of `sLine`.
    bool WriteComm(const std::string& sLine) override;
    bool ReadComm(int32_t lReadFlg) override;
    // Takes in what has arrived, from a read still running too, so that a reply is counted as
    // it comes; true once the total has reached the target, however the bytes were split. Also
    // true when the device failed under the read or a read it had to ask for could not start:
    // LastError then says why, so that the caller stops instead of polling for ever.
    bool ReadIsComplete() override;
    bool EventWatchStartedOk(uint32_t lMask) override { return watchLineEvents(lMask); }
    bool PurgeComm();
    // Applies the settings record to the open port. A setting the device refuses (a speed it
    // does not keep) is shown and kept in LastError as "Set CommState Error: <code>".
    bool ConfigureComm() override;

    // The modem status lines. On a port that is not open they show "Device not open"; when the
    // status cannot be read they show "Modem Status Error" and report the line off.
    bool CTS_ON();
    bool DSR_ON();
    bool RING_ON();
    bool RLSD_ON();

    bool ReadStopped() override { return true; }
    // Takes in what has arrived; once the read has finished, starts the next one.
    bool DataAvailable() override;
    bool PollDev() override { return true; }

private:
    // The port number of a "COMn" name (1 to 16), 0 for anything else.
    int16_t GetNumFromDevname(const std::string& name);
    bool StartInput(int32_t n);
    bool modemLine(uint32_t statusBit);
    bool failOpen(const std::string& text);
    // Target, block size and total back to 1, 1 and 0.
    void cycleCollected() override;

    bool adaptor_ = false;   // the name ended in "x"
    bool immediate_ = false; // the last read request finished inside the request
};
