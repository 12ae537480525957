/*
 * Builds clsUSB ports whose backend factory is a FakeUsb on the fixture's fake clock, so every
 * port made here reaches only in-memory devices. makePort puts the fake's factory into the
 * settings. openPort first lists one interface so that OpenComm finds it at index 0. readCycle
 * sets both counts before ReadComm arms the reader, then waits for completion and collects the
 * text.
 */
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/dispatcher.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_usb_backend.h"
#include "usb/usb_port.h"

// A USB port on in-memory devices, with fake time.
class UsbPortTest : public ::testing::Test {
protected:
    static constexpr const char* kGuid = "#{c12127c7-8258-4929-8574-4278b946cd69}";

    static std::string devicePath(const std::string& ids) {
        return std::string("\\\\?\\usb#") + ids + "#5&1" + kGuid;
    }

    UsbPortTest() { usb.useClock(&time.clock); }

    std::unique_ptr<clsUSB> makePort(UsbSettings settings = UsbSettings::printerUtility()) {
        settings.backendFactory = usb.factory();
        return std::make_unique<clsUSB>(std::move(settings));
    }

    // An open port on one device.
    std::unique_ptr<clsUSB> openPort(const std::string& key,
                                     UsbSettings settings = UsbSettings::printerUtility()) {
        usb.addInterface(devicePath("vid_1f7e&pid_0001"));
        auto port = makePort(std::move(settings));
        EXPECT_TRUE(port->OpenComm(key)) << port->LastError();
        return port;
    }

    static bool waitUntil(const std::function<bool()>& done) {
        // Waits through the platform dispatcher, for up to 60 000 ms, until done holds, and
        // returns whether it did; the callers' EXPECTs check that result.
        return platform::dispatcher().waitFor(60'000, done);
    }

    // One read cycle: arms it, waits for completion and collects the text.
    static std::string readCycle(clsUSB& port, int32_t wanted, int32_t block, int32_t code) {
        port.ReadCount(wanted);
        port.BlockCount(block);
        EXPECT_TRUE(port.ReadComm(code)) << port.LastError();
        EXPECT_TRUE(waitUntil([&] { return port.ReadIsComplete(); }));
        return port.GetReadData();
    }

    testsupport::FakeTime time;
    testsupport::FakeUsb usb;
};
