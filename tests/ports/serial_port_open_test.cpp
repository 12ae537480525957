/*
 * Opens clsRS232 ports by name against a pty whose slave is COM3 in the test's devices.ini. The
 * tests check how the name picks the read time-outs, how failed opens are reported, and that one
 * device is held by one port at a time. They also check how the settings record reaches the
 * terminal, and how members behave on a closed port or one without modem lines. The fixture
 * rewrites devices.ini so that COM5 names a missing file and COM6 an ordinary empty file. It reads
 * the slave's line settings back through serial_line.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime_error.h"
#include "platform/serial_line.h"
#include "ports/serial_port.h"
#include "tests/ports/pty_printer_fixture.h"
#include "tests/support/fake_status_list.h"

namespace {

class SerialPortOpen : public testsupport::PtyPrinterFixture {
protected:
    // Replaces the base fixture's devices.ini: COM3 stays on the pty slave and LPT1 is no longer
    // listed, while COM5 and COM6 give two kinds of failed open, a path that does not exist and a
    // file that opens but is no terminal.
    SerialPortOpen() {
        home.write("devices.ini", "[Devices]\nCOM3=" + pty.slavePath() + "\nCOM5=" + home.file("none") +
                                      "\nCOM6=" + home.write("plain", "") + "\n");
    }

    platform::serial_line::LineSettings terminal() {
        platform::serial_line::LineSettings line;
        // The slave is opened separately, non-blocking and without becoming the controlling
        // terminal, so the settings read are those the port applied to the shared line, not what
        // the port object reports.
        const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_EQ(platform::serial_line::readSettings(fd, line), 0);
        ::close(fd);
        return line;
    }
};

} // namespace

TEST_F(SerialPortOpen, NamesChooseTheReadTimeOuts) {
    struct Case {
        const char* name;
        int32_t multiplier;
        int32_t constant;
    };
    // A trailing lower-case x selects the adaptor time-outs (multiplier 0, constant 10); a plain
    // name in either case gets multiplier 1 and constant 3000.
    const Case cases[] = {{"COM3x", 0, 10}, {"COM3", 1, 3000}, {"com3", 1, 3000}};
    for (const auto& c : cases) {
        clsRS232 port;
        ASSERT_TRUE(port.OpenComm(c.name)) << c.name << ": " << port.LastError();
        EXPECT_EQ(port.LastError(), "");
        // 77 is set only in the object; GetCommTimeouts then reloads the device's values, so the
        // expected constant proves the open wrote its own time-outs and the 77 is gone.
        port.ReadTotalTimeoutConstant(77);
        port.GetCommTimeouts(); // what the device holds
        EXPECT_EQ(port.ReadIntervalTimeout(), -1) << c.name;
        EXPECT_EQ(port.ReadTotalTimeoutMultiplier(), c.multiplier) << c.name;
        EXPECT_EQ(port.ReadTotalTimeoutConstant(), c.constant) << c.name;
        EXPECT_EQ(port.WriteTotalTimeoutMultiplier(), 100) << c.name;
        EXPECT_EQ(port.WriteTotalTimeoutConstant(), 3000) << c.name;
        // Open means a one-byte read is outstanding.
        EXPECT_EQ(port.device().readRequests(), 1u);
        EXPECT_EQ(port.device().lastReadRequestSize(), 1u);
        EXPECT_TRUE(port.CloseComm());
    }
}

TEST_F(SerialPortOpen, FailedOpensSayWhyAndLeaveNothingOpen) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"COM17", "Invalid Com parameter"},
        {"COM0", "Invalid Com parameter"},
        {"LPT1", "Invalid Com parameter"},
        {"COMa", "Invalid Com parameter"},
        {"COM3X", "Invalid Com parameter"}, // only a lower-case x marks an adaptor
        {"CO", "Invalid Com parameter"},
        {"COM99999", "Invalid Com parameter"},
        {"COM5", "Invalid Handle: 2"},
        {"COM6", "SetupComm Error Function: 87"}, // opens, but is no terminal
    };
    for (const auto& c : cases) {
        clsRS232 port;
        EXPECT_FALSE(port.OpenComm(c.name)) << c.name;
        EXPECT_EQ(port.LastError(), c.text) << c.name;
        EXPECT_FALSE(port.device().isOpen()) << c.name;
    }
}

TEST_F(SerialPortOpen, AHeldDeviceCannotBeOpenedTwice) {
    clsRS232 first;
    clsRS232 second;
    ASSERT_TRUE(first.OpenComm("COM3"));
    EXPECT_FALSE(second.OpenComm("COM3x"));
    EXPECT_EQ(second.LastError(), "Invalid Handle: 5");

    // Opening an open port again releases its own hold first.
    EXPECT_TRUE(first.OpenComm("COM3"));
    // CloseComm on a port that is already closed still answers true.
    EXPECT_TRUE(first.CloseComm());
    EXPECT_TRUE(first.CloseComm());
    EXPECT_TRUE(second.OpenComm("COM3"));
}

TEST_F(SerialPortOpen, TheSettingsRecordIsAppliedAtOpenAndByConfigureComm) {
    clsRS232 port;
    ASSERT_TRUE(port.OpenComm("COM3"));
    clsDCB& dcb = *port.DCB();
    EXPECT_EQ(dcb.BaudRate(), 115200);
    EXPECT_EQ(dcb.ByteSize(), 8);
    EXPECT_EQ(dcb.Parity(), 0);
    EXPECT_EQ(dcb.StopBits(), 0);
    EXPECT_TRUE(dcb.fOutxCtsFlow());
    EXPECT_TRUE(dcb.fOutxDsrFlow());
    EXPECT_EQ(dcb.fDtrControl(), 2);
    EXPECT_EQ(dcb.fRtsControl(), 2);
    EXPECT_FALSE(dcb.fOutX());
    EXPECT_EQ(terminal().baudRate, 115200u);
    EXPECT_TRUE(terminal().rtsCtsFlow);

    // What the port manager does for a COM line with XON flow.
    dcb.BaudRate(9600);
    dcb.fOutxCtsFlow(false);
    dcb.fRtsControl(1);
    dcb.fOutX(true);
    dcb.fInX(true);
    // The refused rate throws and leaves the record as it was, so ConfigureComm below still
    // applies 9600.
    EXPECT_THROW(dcb.BaudRate(230400), platform::RuntimeError);
    EXPECT_TRUE(port.ConfigureComm());
    const auto line = terminal();
    EXPECT_EQ(line.baudRate, 9600u);
    EXPECT_FALSE(line.rtsCtsFlow);
    EXPECT_TRUE(line.xonXoffOut);
    EXPECT_TRUE(line.xonXoffIn);

    // A record the line cannot take is refused, shown and kept; the line stays as it was.
    testsupport::CapturedConsole console;
    // 4 is a byte size the record stores, but the line will not take it, so the refusal comes when
    // the record is applied.
    dcb.ByteSize(4);
    EXPECT_FALSE(port.ConfigureComm());
    EXPECT_EQ(port.LastError(), "Set CommState Error: 87");
    EXPECT_EQ(console.list.items, std::vector<std::string>{"Set CommState Error: 87"});
    EXPECT_EQ(terminal().baudRate, 9600u);

    EXPECT_TRUE(port.CloseComm());
    EXPECT_FALSE(port.ConfigureComm());
    EXPECT_EQ(console.list.items.size(), 1u); // nothing to apply to: nothing shown
}

TEST_F(SerialPortOpen, ModemLinesThatCannotBeReadReportOff) {
    const std::function<bool(clsRS232&)> getters[] = {
        [](clsRS232& p) { return p.CTS_ON(); },
        [](clsRS232& p) { return p.DSR_ON(); },
        [](clsRS232& p) { return p.RING_ON(); },
        [](clsRS232& p) { return p.RLSD_ON(); },
    };
    for (const auto& get : getters) {
        testsupport::CapturedConsole console;
        clsRS232 neverOpened;
        EXPECT_FALSE(get(neverOpened));
        // A port that was never opened logs the open failure before the modem-status failure; an
        // open pty logs only the latter.
        EXPECT_EQ(console.list.items, (std::vector<std::string>{"Device not open", "Modem Status Error"}));
    }
    for (const auto& get : getters) {
        testsupport::CapturedConsole console;
        clsRS232 onAPty; // a pty has no modem lines
        ASSERT_TRUE(onAPty.OpenComm("COM3"));
        EXPECT_FALSE(get(onAPty));
        EXPECT_EQ(console.list.items, (std::vector<std::string>{"Modem Status Error"}));
    }
}

// Every member is called on a port that was never opened: some report failure with a numbered
// text, others answer true as if nothing were outstanding.
TEST_F(SerialPortOpen, APortThatIsNotOpenAnswersEveryMember) {
    clsRS232 port;
    EXPECT_TRUE(port.CloseComm());
    EXPECT_FALSE(port.WriteComm("x"));
    EXPECT_EQ(port.LastError(), "Purge Write Buffer Error: 6");
    EXPECT_TRUE(port.WriteIsComplete());
    EXPECT_TRUE(port.ReadComm(STOP_R_NUM));
    EXPECT_FALSE(port.ReadIsComplete());
    EXPECT_EQ(port.LastError(), "Start Read Error: 6");
    EXPECT_FALSE(port.DataAvailable());
    EXPECT_EQ(port.GetReadData(), "");
    EXPECT_FALSE(port.PurgeComm());
    EXPECT_FALSE(port.SetCommTimeouts());
    EXPECT_FALSE(port.EventWatchStartedOk(16));
    EXPECT_EQ(port.GetError(), "Start Event Error: 6");
    EXPECT_TRUE(port.EventOccurred());
    EXPECT_TRUE(port.ReadShutdown(STOP_R_FORCE));
    EXPECT_TRUE(port.ReadStopped());
    EXPECT_TRUE(port.PollDev());
}

TEST_F(SerialPortOpen, OneLineEventWatchAtATime) {
    clsRS232 port;
    ASSERT_TRUE(port.OpenComm("COM3"));
    EXPECT_TRUE(port.EventWatchStartedOk(16)); // a pty's DSR never changes: it keeps waiting
    EXPECT_FALSE(port.EventOccurred());
    // A second start while it runs changes nothing: a mask the device refuses is not even tried.
    EXPECT_TRUE(port.EventWatchStartedOk(1));
    EXPECT_EQ(port.LastError(), "");
    EXPECT_FALSE(port.EventOccurred());

    // Opening again releases the port's hold and with it the running watch, so mask 1 is now tried
    // and its refusal reported.
    ASSERT_TRUE(port.OpenComm("COM3"));
    EXPECT_FALSE(port.EventWatchStartedOk(1));
    EXPECT_EQ(port.LastError(), "Start Event Error: 87");
}
