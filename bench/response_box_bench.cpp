// The real pelcor, offscreen, takes a long reply shown in hex into its response box: a script
// asks the simulated printer on a pty (COM1) for 100,000 and for 400,000 bytes with a reply wait,
// then sends one more line. The time taken is the printer's: from its receipt of the request to
// its receipt of the line after the wait, so the program's start and end do not count. The ratio
// of the two tells how the time grows with the length of the reply (4 times the bytes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/program_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kRequest("\x1D\x49\x50", 3);
const std::string kAfterWait("\x1B\x40", 2);
// Generous: it only stops a run that does not end.
constexpr int kRunEndMs = 600000;

std::string reply(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// Milliseconds between the printer's receipt of the first byte of the request and its receipt
// of the line after the wait; negative when either did not come.
int64_t printerMs(const sim::SimPrinter& printer) {
    int64_t requestMs = -1, afterMs = -1;
    std::string received;
    for (const sim::WriteRecord& record : printer.writes()) {
        received += record.bytes;
        if (requestMs < 0 && received.size() >= kRequest.size())
            requestMs = record.atMs;
        if (received.size() >= kRequest.size() + kAfterWait.size())
            afterMs = record.atMs;
    }
    const bool whole = received == kRequest + kAfterWait;
    return whole && requestMs >= 0 && afterMs >= 0 ? afterMs - requestMs : -1;
}

void timeHexReply(benchmark::State& state, size_t size) {
    const std::string bytes = reply(size);
    const std::string script = "[UTI\r\nSETU RHEX\r\nTIME TOUT 100\r\n[WAI\r\nRCVT (" + std::to_string(size) +
                               ") 1D 49 50\r\n[HEX\r\n1B 40\r\n";
    for (auto _ : state) {
        testsupport::TempFolder home;
        testsupport::PtyPair pty;
        sim::SimPrinter printer;
        printer.addRule(kRequest, bytes);
        printer.servePty(pty.masterFd());
        home.write("devices.ini", "[Devices]\r\nCOM1=" + pty.slavePath() + "\r\n");
        home.write("Startup.ini", "[Communication]\r\nCOM1=115200, DTR, ON\r\n");
        home.write("reply.txt", script);
        testsupport::ProgramProcess pelcor(PELCOR_PATH, "PELCOR_HOME", home.path(), {"reply.txt"});
        const std::optional<int> status = pelcor.exitWithin(kRunEndMs);
        printer.stop();
        const int64_t ms = printerMs(printer);
        if (status != 0 || ms < 0) {
            state.SkipWithError(("the run did not take the whole reply: " + pelcor.errorOutput()).c_str());
            break;
        }
        state.SetIterationTime(static_cast<double>(ms) / 1000.0);
    }
}

void HexReply100k(benchmark::State& state) { timeHexReply(state, 100000); }
void HexReply400k(benchmark::State& state) { timeHexReply(state, 400000); }

} // namespace

#define REPLY_BENCHMARK(name) \
    BENCHMARK(name)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)

REPLY_BENCHMARK(HexReply100k);
REPLY_BENCHMARK(HexReply400k);

int main(int argc, char** argv) { return runWithRatios(argc, argv, {{"HexReply400k", "HexReply100k"}}); }
