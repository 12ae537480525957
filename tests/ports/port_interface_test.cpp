/*
 * Checks that a port implementing only the common PortInterface members gets the base class's
 * answers for the serial-only extras: no settings record, and false with a named "not supported"
 * text in LastError for each call.
 */
#include <gtest/gtest.h>

#include "ports/port_interface.h"

namespace {

// A port with only the common members, as the TCP and USB ports are.
class BarePort : public PortInterface {
public:
    // Every override returns a fixed value, so any other answer in the test comes from
    // PortInterface's own defaults.
    bool OpenComm(const std::string&) override { return true; }
    bool CloseComm() override { return true; }
    bool WriteComm(const std::string&) override { return true; }
    bool WriteIsComplete() override { return true; }
    bool ReadComm(int32_t) override { return true; }
    bool ReadIsComplete() override { return true; }
    bool BlockIsComplete() override { return false; }
    std::string GetReadData() override { return {}; }
    bool ReadShutdown(int32_t) override { return true; }
    bool ReadStopped() override { return true; }
    int32_t StopRead() const override { return 0; }
    void StopRead(int32_t) override {}
    bool DataAvailable() override { return false; }
    int32_t ReadCount() const override { return 0; }
    void ReadCount(int32_t) override {}
    int32_t BlockCount() const override { return 0; }
    void BlockCount(int32_t) override {}
    bool PollDev() override { return true; }
};

} // namespace

TEST(PortInterface, SerialExtrasOnAPortWithoutThemReportNotSupported) {
    BarePort port;
    EXPECT_EQ(port.DCB(), nullptr);
    // Each unsupported call overwrites LastError with its own name, so the text is checked right
    // after each call.
    EXPECT_FALSE(port.EventWatchStartedOk(16));
    EXPECT_EQ(port.LastError(), "EventWatchStartedOk is not supported on this port");
    EXPECT_FALSE(port.ConfigureComm());
    EXPECT_EQ(port.LastError(), "ConfigureComm is not supported on this port");
    EXPECT_FALSE(port.EventOccurred());
    EXPECT_EQ(port.LastError(), "EventOccurred is not supported on this port");
}
