/*
 * Checks how readTcpAddressEntry splits an entry. Leading blanks are dropped, the text before the
 * first comma is the address, and the next field is the port, with 9001 when no port is given. An
 * entry with a blank address gives no entry at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "portmgr/tcp_address_entry.h"

TEST(TcpAddressEntryTest, AddressAndPortComeFromTheTextAroundTheFirstComma) {
    struct Case {
        const char* text;
        const char* address;
        const char* port;
    };
    const Case cases[] = {
        {"192.168.0.20", "192.168.0.20", "9001"},
        {"192.168.0.20,", "192.168.0.20", "9001"},
        {"192.168.0.20, 9100", "192.168.0.20", "9100"},
        {"  10.0.0.1,9200", "10.0.0.1", "9200"},
        // Nothing is checked: trailing blanks and odd ports stay as typed; a third field is
        // not part of the port.
        {"10.0.0.1 , 91x", "10.0.0.1 ", "91x"},
        {"10.0.0.1, 9100, ON", "10.0.0.1", "9100"},
    };
    for (const Case& c : cases) {
        const auto entry = readTcpAddressEntry(c.text);
        // ASSERT ends the whole test at the first missing entry, because the lines below
        // dereference it.
        ASSERT_TRUE(entry) << c.text;
        EXPECT_EQ(entry->address, c.address) << c.text;
        EXPECT_EQ(entry->port, c.port) << c.text;
    }
}

TEST(TcpAddressEntryTest, AnEntryWithoutAnAddressIsMissing) {
    for (const char* text : {"", "   ", ", 9100", "  ,9100"})
        EXPECT_FALSE(readTcpAddressEntry(text)) << '"' << text << '"';
}
