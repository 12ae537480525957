// The CPU the real pelcor, offscreen, uses while it only waits: a script waiting 10 s for the
// reply of a silent printer, and the console idle with six ports open (COM1 to COM3, LPT1 and
// the USB printer-class node on ptys, a TCP printer on loopback). The process's user and system
// time from /proc is taken from 3 s after the start (once every port is open, if later) over a
// window of its own, as a share of one core ("core_pct"); the iteration's time is the window.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/pelcor_printers.h"
#include "bench/process_cpu.h"
#include "tests/support/program_process.h"
#include "tests/support/within.h"

namespace {

constexpr auto kSettle = std::chrono::seconds(3);
constexpr int kReadyLimitMs = 20000;

// Measures pelcor's share of a core over `window`, from kSettle after `start` on and once
// `ready` holds. The error that kept it from measuring, when one did.
std::optional<std::string> measureShare(benchmark::State& state, testsupport::ProgramProcess& pelcor,
                                        std::chrono::steady_clock::time_point start,
                                        std::chrono::milliseconds window, const std::function<bool()>& ready) {
    std::this_thread::sleep_until(start + kSettle);
    if (!testsupport::within(kReadyLimitMs, ready))
        return "pelcor never got to the state to measure: " + pelcor.errorOutput();
    const std::optional<double> cpuBefore = processCpuSeconds(pelcor.pid());
    const auto from = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(window);
    const std::optional<double> cpuAfter = processCpuSeconds(pelcor.pid());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    if (!cpuBefore || !cpuAfter || pelcor.exitWithin(0))
        return "pelcor ended while it was measured: " + pelcor.errorOutput();
    state.SetIterationTime(seconds);
    state.counters["core_pct"] = 100.0 * (*cpuAfter - *cpuBefore) / seconds;
    return std::nullopt;
}

// A script's reply wait of 10 s (TIME TOUT 100) on a printer that answers nothing; measured
// from 3 s to 10 s after the start, while the wait still runs.
void PelcorWaitingOnASilentPrinter(benchmark::State& state, const std::string& port) {
    const std::string request("\x10\x04\x01", 3);
    for (auto _ : state) {
        const PelcorPrinters folder({port});
        sim::SimPrinter& printer = folder.printers.front()->printer;
        printer.setSilent(true);
        folder.home.write("wait.txt", "[UTI\r\nTIME TOUT 100\r\n[WAI\r\nRCVT (1) 10 04 01\r\n");
        const auto start = std::chrono::steady_clock::now();
        testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.home.path(), {"wait.txt"});
        const auto error = measureShare(state, pelcor, start, std::chrono::seconds(7),
                                        [&] { return printer.received() == request; });
        if (error) {
            state.SkipWithError(error->c_str());
            break;
        }
    }
}

// The console with six ports open and nothing to do, for 7 s.
void PelcorIdleWithSixPorts(benchmark::State& state) {
    for (auto _ : state) {
        const PelcorPrinters folder({"COM1", "COM2", "COM3", "LPT1", "USB", "TCP"});
        const auto start = std::chrono::steady_clock::now();
        testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", folder.home.path());
        const auto error = measureShare(state, pelcor, start, std::chrono::seconds(7),
                                        [&] { return folder.allOpen(pelcor.pid()); });
        if (error) {
            state.SkipWithError(error->c_str());
            break;
        }
    }
}

} // namespace

BENCHMARK_CAPTURE(PelcorWaitingOnASilentPrinter, OverPty, std::string("COM1"))
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PelcorWaitingOnASilentPrinter, OverTcp, std::string("TCP"))
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PelcorIdleWithSixPorts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
