// A 1 MiB flash download by the real pelcor, offscreen, run unattended from its command line
// against the simulated printer over loopback TCP and over a pty, beside a bare client that runs
// the same handshake, pauses included, directly on the socket or the terminal against the same
// printer: in the benchmark's process, and as a program of its own. Three times for each: the
// block phase as the printer sees it (from the first block header to the last block's data,
// which it answers at once), which no fixed pause hides; the whole download as the printer sees
// it ("at_printer_s": from entering the download mode to the reset, both pauses included); and
// the whole run ("whole_s"; the programs: from their start to their end, pelcor's start-up and
// auto-mode tick included; the client in the benchmark's process: from opening its link to the
// reset).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/bare_links.h"
#include "bench/flash_handshake.h"
#include "bench/pelcor_printers.h"
#include "bench/printer_receipts.h"
#include "tests/support/program_process.h"

namespace {

constexpr size_t kSectors = 16; // 1 MiB
constexpr int kRunLimitMs = 120000;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `flash` against a fresh printer on `port` for every iteration and takes the block phase
// as the iteration's time, the other two as counters. `flash` downloads the image in `folder`
// and returns its whole run in seconds, nothing when the download failed.
void timeFlashes(benchmark::State& state, const std::string& port,
                 const std::function<std::optional<double>(const PelcorPrinters& folder)>& flash) {
    const std::string image = flashbench::flashImage(kSectors);
    for (auto _ : state) {
        const PelcorPrinters folder({port});
        sim::SimPrinter& printer = folder.printers.front()->printer;
        printer.enableDownloads();
        folder.home.write("fw.bin", image);
        const std::optional<double> whole = folder.ready() ? flash(folder) : std::nullopt;
        if (!whole) {
            state.SkipWithError("the download did not finish");
            break;
        }
        printer.waitForReceived(flashbench::downloadBytes(kSectors), 5000);
        const double blocks = printerSeconds(printer, flashbench::kFirstBlockHeader, flashbench::lastBlockByte(kSectors));
        if (blocks < 0 || !flashbench::flashedWith(printer, image)) {
            state.SkipWithError("the printer did not get the whole image");
            break;
        }
        state.SetIterationTime(blocks);
        state.counters["whole_s"] = *whole;
        state.counters["at_printer_s"] = printerSeconds(printer, 0, flashbench::downloadBytes(kSectors) - 1);
    }
}

void PelcorFlash(benchmark::State& state, const std::string& port) {
    timeFlashes(state, port, [](const PelcorPrinters& folder) -> std::optional<double> {
        folder.home.write("flash.txt", "[FLA\r\nfw.bin\r\n");
        const auto start = std::chrono::steady_clock::now();
        testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.home.path(), {"flash.txt"});
        if (pelcor.exitWithin(kRunLimitMs) != 0) {
            std::fprintf(stderr, "%s", pelcor.errorOutput().c_str());
            return std::nullopt;
        }
        return secondsSince(start);
    });
}

void BareFlash(benchmark::State& state, const std::string& port) {
    timeFlashes(state, port, [](const PelcorPrinters& folder) -> std::optional<double> {
        const std::string image = testsupport::TempFolder::read(folder.home.file("fw.bin"));
        const PelcorPrinters::Printer& link = *folder.printers.front();
        const auto start = std::chrono::steady_clock::now();
        const int fd = link.port == "TCP" ? bareTcpLink(link.tcpPort) : bareTerminalLink(link.pty.slavePath());
        const bool ok = fd >= 0 && flashbench::BareFlashClient(fd).download(image, flashbench::kProgramPauses);
        const double whole = secondsSince(start);
        if (fd >= 0)
            ::close(fd);
        return ok ? std::optional(whole) : std::nullopt;
    });
}

// The bare client as a program of its own: like pelcor, and unlike the client above, it is
// another process than the printer's, and every answer wakes it across processes.
void BareProgramFlash(benchmark::State& state, const std::string& port) {
    timeFlashes(state, port, [](const PelcorPrinters& folder) -> std::optional<double> {
        const PelcorPrinters::Printer& link = *folder.printers.front();
        const std::vector<std::string> arguments =
            link.port == "TCP"
                ? std::vector<std::string>{"--tcp", std::to_string(link.tcpPort), folder.home.file("fw.bin")}
                : std::vector<std::string>{"--terminal", link.pty.slavePath(), folder.home.file("fw.bin")};
        const auto start = std::chrono::steady_clock::now();
        testsupport::ProgramProcess client(BARE_FLASH_CLIENT_PATH, "BARE_HOME", folder.home.path(), arguments);
        if (client.exitWithin(kRunLimitMs) != 0) {
            std::fprintf(stderr, "%s", client.errorOutput().c_str());
            return std::nullopt;
        }
        return secondsSince(start);
    });
}

} // namespace

#define PROGRAM_FLASH(function, name, port)                                                                   \
    BENCHMARK_CAPTURE(function, name, port)                                                                   \
        ->UseManualTime()                                                                                     \
        ->Iterations(1)                                                                                       \
        ->Repetitions(5)                                                                                      \
        ->ReportAggregatesOnly(true)                                                                          \
        ->Unit(benchmark::kMillisecond)

PROGRAM_FLASH(PelcorFlash, OverTcp, std::string("TCP"));
PROGRAM_FLASH(BareFlash, OverTcp, std::string("TCP"));
PROGRAM_FLASH(PelcorFlash, OverPty, std::string("COM1"));
PROGRAM_FLASH(BareFlash, OverPty, std::string("COM1"));
PROGRAM_FLASH(BareProgramFlash, OverTcp, std::string("TCP"));
PROGRAM_FLASH(BareProgramFlash, OverPty, std::string("COM1"));
