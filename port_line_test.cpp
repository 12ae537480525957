/*
 * Tests the free functions that read a port line, the comma-separated text of a port setting: its
 * kind, device key and ON or OFF tail, how numbers are shown in messages, and which serial
 * settings the COM name picks.
 */
#include <gtest/gtest.h>

#include <string>

#include "portmgr/port_line.h"
#include "portmgr/port_table.h"

TEST(PortLine, KindKeyAndStateComeFromTheLine) {
    struct Case {
        std::string line;
        PortKind kind;
        std::string key;
        bool on, off;
    };
    // Each kind keys on a set number of leading characters, upper-cased: COM12 gives COM1, a USB
    // line keeps the first letter of its second field, and a server line gives SER.
    const Case cases[] = {
        {"COM1, 9600, XON, ON", PortKind::Com, "COM1", true, false},
        {"COM12, 9600, XON, ON", PortKind::Com, "COM1", true, false},
        {"com3, 9600, DTR, off", PortKind::Com, "COM3", false, true},
        {"LPT2, ON", PortKind::Lpt, "LPT2", true, false},
        {"USB, Native, ON", PortKind::Usb, "USB, N", true, false},
        {"usb, printer class, on", PortKind::Usb, "USB, P", true, false},
        {"TCP, 127.0.0.20, 9100, OFF", PortKind::Tcp, "TCP", false, true},
        {"SERVER, 10.0.0.1, 9000, OFF", PortKind::Server, "SER", false, true},
        {"server, 10.0.0.1, 9000, on", PortKind::Server, "SER", true, false},
        {"PRN1, ON", PortKind::Unknown, "", true, false},
        {"", PortKind::Unknown, "", false, false},
        {"CO", PortKind::Unknown, "", false, false},
        // Neither tail: the tests look at the last two and three characters only.
        {"LPT1, ONE", PortKind::Lpt, "LPT1", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(portKind(c.line), c.kind) << c.line;
        EXPECT_EQ(deviceKey(c.line), c.key) << c.line;
        EXPECT_EQ(lineIsOn(c.line), c.on) << c.line;
        EXPECT_EQ(lineIsOff(c.line), c.off) << c.line;
    }
}

TEST(PortLine, ReadinessCountsOffAnywhereInTheLine) {
    // OFFICE counts as mentioning off although the line ends in ON, so this test and lineIsOn can
    // both hold for one line.
    EXPECT_TRUE(lineMentionsOff("TCP, OFFICE, 9001, ON"));
    EXPECT_TRUE(lineMentionsOff("LPT1, off"));
    EXPECT_FALSE(lineMentionsOff("COM1, 115200, DTR, ON"));
}

TEST(PortLine, NumbersInMessagesTakeALeadingBlankUnlessNegative) {
    EXPECT_EQ("Port" + displayNumber(2), "Port 2");
    // Zero and positive numbers take a leading blank, as in "Port 2"; a negative number's minus
    // sign takes the blank's place.
    EXPECT_EQ(displayNumber(0), " 0");
    EXPECT_EQ(displayNumber(-1), "-1");
}

TEST(PortLine, SerialSettingsComeFromTheDigitOfTheName) {
    // ComSettings is global, so it is cleared before and after to keep other tests unaffected.
    ComSettings = {};
    ComSettings[2].Baud = "9600";
    EXPECT_EQ(comSettingOf("COM3, 115200, DTR, ON").Baud, "9600");
    // The digit after COM, less one, is the index: com9 yields the very entry ComSettings[8], by
    // reference.
    EXPECT_EQ(&comSettingOf("com9, x"), &ComSettings[8]);
    for (const char* line : {"COM0, 9600, DTR, ON", "COMX, 9600", "COM", "LPT"})
        EXPECT_THROW(comSettingOf(line), std::exception) << line;
    ComSettings = {};
}
