#pragma once
// A download tool's program folder in automatic mode running job.txt, with the simulated
// printer on a pty that devices.ini names as the USB printer-class node.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/sim/sim_printer.h"
#include "tests/support/program_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

// `size` bytes that differ from block to block.
inline std::string patterned(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 256) & 0xFF);
    return bytes;
}

class DownloadToolFolder : public ::testing::Test {
protected:
    // Generous: a download ends with the link restart of about nine seconds.
    static constexpr int kEndMs = 60000;

    DownloadToolFolder() {
        printer.servePty(pty.masterFd());
        home.write("devices.ini", "[Devices]\r\nUSBLP=" + pty.slavePath() + "\r\nUSBVID=FFFE\r\n");
        home.write("cfgDlall.txt", "[STA]\r\nMODE, AUTO\r\nFILE, job.txt\r\n");
    }

    // Runs `program` to its end; its exit status, nothing when it did not end. With `fromAbove`
    // it starts in the folder above home and the home variable names home relatively.
    std::optional<int> run(const char* program, const char* homeVariable, bool fromAbove = false) {
        const std::filesystem::path folder(home.path());
        ProgramProcess tool(program, homeVariable, fromAbove ? folder.filename().string() : home.path(), {},
                            {"XDG_CONFIG_HOME=" + settings.path()},
                            fromAbove ? folder.parent_path().string() : std::string());
        if (!tool.started())
            return std::nullopt;
        const std::optional<int> status = tool.exitWithin(kEndMs);
        errors = tool.errorOutput();
        return status;
    }

    std::string records() const { return TempFolder::read(home.file("DLStatus.txt")); }

    TempFolder home;
    TempFolder settings;
    PtyPair pty;
    sim::SimPrinter printer;
    std::string errors;
};

} // namespace testsupport
