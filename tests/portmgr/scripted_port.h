/*
 * Stands in for a device behind PortInterface. OpenComm, CloseComm, ReadShutdown and ConfigureComm
 * append a text to calls, so tests can compare the exact order of requests, and their results come
 * from public flags a test sets beforehand. A failed open, close or shutdown puts failureText in
 * lastError_; a successful one clears it. Reads never deliver data, and writes are kept in written
 * only while writeSucceeds is set.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ports/port_interface.h"
#include "ports/serial_settings.h"

// A port that records what the port manager asks of it and answers as the test sets it up.
class ScriptedPort : public PortInterface {
public:
    // open follows the outcome, so a refused open leaves the port closed.
    bool OpenComm(const std::string& name) override {
        calls.push_back("OpenComm " + name);
        open = openSucceeds;
        lastError_ = openSucceeds ? "" : failureText;
        return openSucceeds;
    }
    // The port counts as closed even when closeSucceeds is false.
    bool CloseComm() override {
        calls.push_back("CloseComm");
        open = false;
        lastError_ = closeSucceeds ? "" : failureText;
        return closeSucceeds;
    }
    // The code is logged with the call so tests can tell which code was asked for; open does not
    // change.
    bool ReadShutdown(int32_t code) override {
        calls.push_back("ReadShutdown " + std::to_string(code));
        lastError_ = shutdownSucceeds ? "" : failureText;
        return shutdownSucceeds;
    }
    bool ReadStopped() override { return readStopped; }

    // writeSucceeds starts false, so writes are refused and nothing is kept unless a test turns it
    // on.
    bool WriteComm(const std::string& data) override {
        if (writeSucceeds)
            written.push_back(data);
        return writeSucceeds;
    }
    bool WriteIsComplete() override { return true; }
    bool ReadComm(int32_t) override { return false; }
    bool ReadIsComplete() override { return false; }
    bool BlockIsComplete() override { return false; }
    std::string GetReadData() override { return {}; }
    int32_t StopRead() const override { return 0; }
    void StopRead(int32_t) override {}
    bool DataAvailable() override { return false; }
    int32_t ReadCount() const override { return 0; }
    void ReadCount(int32_t) override {}
    int32_t BlockCount() const override { return 0; }
    void BlockCount(int32_t) override {}
    bool PollDev() override { return true; }

    // With hasSettingsRecord false no settings record is given, letting a test take the path where
    // the device has none.
    clsDCB* DCB() override { return hasSettingsRecord ? &settings : nullptr; }
    // Always succeeds; it is logged so tests can count how often settings were applied.
    bool ConfigureComm() override {
        calls.push_back("ConfigureComm");
        return true;
    }

    bool openSucceeds = true;
    bool closeSucceeds = true;
    bool shutdownSucceeds = true;
    bool writeSucceeds = false;
    bool readStopped = true;
    std::string failureText = "Open failed: 2";
    bool hasSettingsRecord = true;
    clsDCB settings;

    bool open = false;
    std::vector<std::string> calls;
    std::vector<std::string> written; // every write taken
};
