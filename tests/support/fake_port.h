#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "ports/port_interface.h"

namespace testsupport {

// A port with scripted replies, for driving callers of the port interface without a device.
//
// Received data travels over a "wire": a reply rule (replyTo) or arrive() puts blocks on it, and
// each look at the port (ReadIsComplete, BlockIsComplete, DataAvailable) takes the next block in
// once the one before it has been collected with GetReadData, so every block is seen on its own.
// A read runs from ReadComm until GetReadData collects the data that brought its total to
// ReadCount; BlockCount restarts the total, as the real ports do.
class FakePort : public PortInterface {
public:
    // When a written string equals `request`, `blocks` come in.
    void replyTo(const std::string& request, std::vector<std::string> blocks);
    // A block comes in without being asked for (or as a reply the test times itself).
    void arrive(const std::string& block);

    bool OpenComm(const std::string& CommDeviceName) override;
    bool CloseComm() override;
    bool WriteComm(const std::string& sLine) override;
    bool WriteIsComplete() override;
    bool ReadComm(int32_t lReadFlg) override;
    bool ReadIsComplete() override;
    bool BlockIsComplete() override;
    std::string GetReadData() override;
    bool ReadShutdown(int32_t lType) override;
    bool ReadStopped() override { return !reading_; }
    int32_t StopRead() const override { return stopRead_; }
    void StopRead(int32_t code) override;
    bool DataAvailable() override;
    int32_t ReadCount() const override { return readCount_; }
    void ReadCount(int32_t count) override;
    int32_t BlockCount() const override { return blockCount_; }
    void BlockCount(int32_t count) override;
    bool PollDev() override {
        calls.push_back("PollDev");
        return pollSucceeds;
    }

    // Set-up.
    bool openSucceeds = true;
    bool writeSucceeds = true;
    bool readCommSucceeds = true;
    bool pollSucceeds = true;
    std::string failureText = "Fake port failure"; // LastError of a refused open, write or read
    int writeBusyPolls = 0;   // after a write, WriteIsComplete answers false this many times
    std::string readError;    // LastError of a read from its start on

    // What the port was asked to do.
    std::vector<std::string> writes; // the strings written successfully
    std::vector<std::string> calls;  // "WriteComm", "ReadComm 2", "ReadCount 3", "BlockCount 1",
                                     // "StopRead 1", "OpenComm COM1", "CloseComm",
                                     // "PollDev"
    int count(const std::string& call) const;
    bool reading() const { return reading_; }
    bool isOpen() const { return open_; }

private:
    void deliver();

    std::map<std::string, std::vector<std::string>> replies_;
    std::deque<std::string> wire_;
    std::string received_;
    bool blockFlag_ = false;
    bool reading_ = false;
    bool open_ = false;
    int busyLeft_ = 0;
    int32_t readCount_ = 0;
    int32_t blockCount_ = 0;
    int32_t stopRead_ = 0;
    int64_t total_ = 0;
};

} // namespace testsupport
