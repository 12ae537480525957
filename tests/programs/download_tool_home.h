#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/sim/sim_printer.h"
#include "tests/support/program_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace dlprogram {

// Generous: a download ends with the link restart of about nine seconds.
inline constexpr int kEndMs = 60000;

// Real time, for bounds that another process keeps.
inline int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// `size` bytes that differ from block to block.
inline std::string patterned(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 256) & 0xFF);
    return bytes;
}

// A program folder of tarvik or kelvor in automatic mode running job.txt, with the simulated
// printer on a pty that devices.ini names as the USB printer-class node.
class DownloadToolHome : public ::testing::Test {
protected:
    DownloadToolHome() {
        printer.servePty(pty.masterFd());
        home.write("devices.ini", "[Devices]\r\nUSBLP=" + pty.slavePath() + "\r\nUSBVID=FFFE\r\n");
        configure({"FILE, job.txt"});
    }

    // cfgDlall.txt in automatic mode with these further lines.
    void configure(const std::vector<std::string>& lines) {
        std::string config = "[STA]\r\nMODE, AUTO\r\n";
        for (const std::string& line : lines)
            config += line + "\r\n";
        home.write("cfgDlall.txt", config);
    }

    // Runs the program to its end: its exit status, nothing when it did not end within `ms`.
    std::optional<int> run(const char* program, const char* homeVariable, int ms = kEndMs) {
        return runIn(program, homeVariable, home.path(), std::string(), ms);
    }

    // As run(), started in the folder above home with the home variable naming home relatively.
    std::optional<int> runFromAbove(const char* program, const char* homeVariable) {
        const std::filesystem::path folder(home.path());
        return runIn(program, homeVariable, folder.filename().string(), folder.parent_path().string(), kEndMs);
    }

    std::string records() const { return testsupport::TempFolder::read(home.file("DLStatus.txt")); }

    testsupport::TempFolder home;
    testsupport::TempFolder settings;
    testsupport::PtyPair pty;
    sim::SimPrinter printer;
    std::string errors;

private:
    std::optional<int> runIn(const char* program, const char* homeVariable, const std::string& homeValue,
                             const std::string& startFolder, int ms) {
        testsupport::ProgramProcess tool(program, homeVariable, homeValue, {},
                                         {"XDG_CONFIG_HOME=" + settings.path()}, startFolder);
        if (!tool.started())
            return std::nullopt;
        const std::optional<int> status = tool.exitWithin(ms);
        errors = tool.errorOutput();
        return status;
    }
};

} // namespace dlprogram
