/*
 * Tests PortObjectTable, which holds port objects reached both by a position counted from 1 and by
 * a key matched without regard to case. The tests check that positions and keys stay paired after
 * removals and re-adds, that each refusal raises a RuntimeError with its number, and that remove
 * gives up the table's reference.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime_error.h"
#include "portmgr/port_collection.h"
#include "tests/support/fake_port.h"

namespace {

// Gives the number of the RuntimeError that the action throws, or 0 when it throws none; other
// exceptions pass through.
int errorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(PortCollection, PositionAndKeyNameTheSameObjectAfterRemovesAndReAdds) {
    PortObjectTable table;
    auto com = std::make_shared<testsupport::FakePort>();
    auto usb = std::make_shared<testsupport::FakePort>();
    auto tcp = std::make_shared<testsupport::FakePort>();
    table.add("COM1", com, 1);
    table.add("USB, P", usb, 2);
    table.add("TCP", tcp, 3);

    // Tear down from position 2 and build again in a new order, as the setup window does.
    table.remove("TCP");
    // The lower-case key removes the entry added as "USB, P", leaving only COM1, at position 1.
    table.remove("usb, p");
    EXPECT_EQ(table.count(), 1);
    auto lpt = std::make_shared<testsupport::FakePort>();
    // Position 2 is free again after the removes, so LPT1 takes it and the re-added USB port goes
    // to 3.
    table.add("LPT1", lpt, 2);
    table.add("USB, P", usb, 3);

    const std::pair<const char*, std::shared_ptr<testsupport::FakePort>> expected[] = {
        {"COM1", com}, {"LPT1", lpt}, {"USB, P", usb}};
    for (int position = 1; position <= 3; ++position) {
        const auto& [key, port] = expected[position - 1];
        EXPECT_EQ(table.item(position), port) << position;
        EXPECT_EQ(table.item(key), port) << key;
        EXPECT_EQ(table.keyAt(position), key);
    }
    EXPECT_FALSE(table.contains("TCP"));
}

TEST(PortCollection, RefusalsRaiseTheRunTimeErrorsOfACollection) {
    PortObjectTable table;
    auto first = std::make_shared<testsupport::FakePort>();
    table.add("COM1", first, 1);

    // A key already present in another case is refused with 457, and the first object and the
    // count stay as they were.
    EXPECT_EQ(errorNumberOf([&] { table.add("com1", std::make_shared<testsupport::FakePort>(), 2); }), 457);
    EXPECT_EQ(table.item("COM1"), first);
    EXPECT_EQ(table.count(), 1);

    const auto another = std::make_shared<testsupport::FakePort>();
    // Positions 1, 0 and 7 are all refused with 9, and a null object at the free position 2 is
    // refused with 91.
    EXPECT_EQ(errorNumberOf([&] { table.add("COM2", another, 1); }), 9); // position taken
    EXPECT_EQ(errorNumberOf([&] { table.add("COM2", another, 0); }), 9);
    EXPECT_EQ(errorNumberOf([&] { table.add("COM2", another, 7); }), 9);
    EXPECT_EQ(errorNumberOf([&] { table.add("COM2", nullptr, 2); }), 91);
    EXPECT_EQ(errorNumberOf([&] { table.item(2); }), 9); // empty position
    EXPECT_EQ(errorNumberOf([&] { table.item(-1); }), 9);
    EXPECT_EQ(errorNumberOf([&] { table.item("COM2"); }), 5);
    EXPECT_EQ(errorNumberOf([&] { table.remove("COM2"); }), 5);
    // Unlike item, keyAt out of range raises nothing and returns an empty string.
    EXPECT_EQ(table.keyAt(9), "");
}

TEST(PortCollection, ACallerKeepsItsObjectAliveAcrossARemove) {
    PortObjectTable table;
    table.add("TCP", std::make_shared<testsupport::FakePort>(), 1);
    const auto held = table.item(1);
    table.remove("TCP");
    // A use_count of 1 shows the table dropped its reference, so the caller's copy alone keeps the
    // object alive.
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_FALSE(table.contains("TCP"));
}
