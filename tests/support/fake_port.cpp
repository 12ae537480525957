/*
 * Scripted port: writes are logged and queue any matching reply blocks on a wire, and each status
 * poll moves one wire block into the receive buffer once the previous one was collected. A read
 * stays open from ReadComm until GetReadData hands over data that brings the byte total to
 * ReadCount.
 */
#include "tests/support/fake_port.h"

#include <algorithm>

namespace testsupport {

void FakePort::replyTo(const std::string& request, std::vector<std::string> blocks) {
    // A second rule for the same request replaces the first.
    replies_[request] = std::move(blocks);
}

void FakePort::arrive(const std::string& block) { wire_.push_back(block); }

bool FakePort::OpenComm(const std::string& CommDeviceName) {
    calls.push_back("OpenComm " + CommDeviceName);
    open_ = openSucceeds;
    lastError_ = openSucceeds ? std::string() : failureText;
    return openSucceeds;
}

bool FakePort::CloseComm() {
    calls.push_back("CloseComm");
    open_ = false;
    reading_ = false;
    return true;
}

bool FakePort::WriteComm(const std::string& sLine) {
    calls.push_back("WriteComm");
    if (!writeSucceeds) {
        lastError_ = failureText;
        return false;
    }
    writes.push_back(sLine);
    // Each write restarts the busy count: with writeBusyPolls 2, WriteIsComplete answers false,
    // false, then true.
    busyLeft_ = writeBusyPolls;
    const auto reply = replies_.find(sLine);
    if (reply != replies_.end())
        wire_.insert(wire_.end(), reply->second.begin(), reply->second.end());
    return true;
}

bool FakePort::WriteIsComplete() {
    if (busyLeft_ > 0) {
        --busyLeft_;
        return false;
    }
    return true;
}

bool FakePort::ReadComm(int32_t lReadFlg) {
    calls.push_back("ReadComm " + std::to_string(lReadFlg));
    if (!readCommSucceeds) {
        lastError_ = failureText;
        return false;
    }
    // Set even when readError is empty, so a new read clears an earlier failure's text.
    lastError_ = readError;
    reading_ = true;
    return true;
}

void FakePort::deliver() {
    // One block at a time: blockFlag_ stays set until GetReadData, so another look takes nothing
    // more.
    if (blockFlag_ || wire_.empty())
        return;
    received_ += wire_.front();
    total_ += static_cast<int64_t>(wire_.front().size());
    wire_.pop_front();
    blockFlag_ = true;
}

bool FakePort::ReadIsComplete() {
    deliver();
    return reading_ && total_ >= readCount_;
}

bool FakePort::BlockIsComplete() {
    deliver();
    return blockFlag_;
}

bool FakePort::DataAvailable() {
    deliver();
    return blockFlag_;
}

std::string FakePort::GetReadData() {
    std::string data = std::move(received_);
    // A moved-from string has no guaranteed contents, so it is emptied here.
    received_.clear();
    blockFlag_ = false;
    // Example: ReadCount 3 and blocks ab, cd: ab makes the total 2 and the read goes on; cd makes
    // it 4, so collecting it ends the read and zeroes the total.
    if (reading_ && total_ >= readCount_) {
        reading_ = false;
        total_ = 0;
    }
    return data;
}

bool FakePort::ReadShutdown(int32_t lType) {
    calls.push_back("ReadShutdown " + std::to_string(lType));
    reading_ = false;
    return true;
}

void FakePort::StopRead(int32_t code) {
    calls.push_back("StopRead " + std::to_string(code));
    stopRead_ = code;
}

void FakePort::ReadCount(int32_t count) {
    calls.push_back("ReadCount " + std::to_string(count));
    readCount_ = count;
}

void FakePort::BlockCount(int32_t count) {
    calls.push_back("BlockCount " + std::to_string(count));
    blockCount_ = count;
    total_ = 0;
}

int FakePort::count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

} // namespace testsupport
