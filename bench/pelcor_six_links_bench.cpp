// Six jobs at once in the real pelcor against the simulated printer, one on each port (COM1 to
// COM3, LPT1 and the USB printer-class node on ptys, TCP on loopback), against each job alone
// with the same six ports open: an 8 MiB plain-file download ([BIN), and a 1 MiB flash download.
// The jobs are sent from the console, on a screen of pelcor's own, as a user sends them: the
// script view's one script, then each port line and Send. Every printer's bytes are checked.
//
// Times are the printers': a bulk job from its first byte to its last, a flash from its first
// block header to its last block's data. The iteration's time is the six jobs at once, from the
// first job's start to the last job's end (the sends' clicks, one after the other, included);
// "slowest_alone_s" is the slowest of the six jobs run alone, "ratio" the one over the other,
// and "slowest_at_once_s" the slowest job's own time among the six at once. The label gives each
// port's time alone and at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "bench/flash_handshake.h"
#include "bench/pelcor_printers.h"
#include "bench/printer_receipts.h"
#include "tests/programs/console_screen.h"
#include "tests/support/remote_screen.h"
#include "tests/support/within.h"

namespace {

const std::vector<std::string> kSixPorts{"COM1", "COM2", "COM3", "LPT1", "USB", "TCP"};
constexpr size_t kBulkBytes = 8 << 20;
constexpr size_t kFlashSectors = 16;
constexpr int kJobLimitMs = 300000;

// A job as the printer sees it.
struct Job {
    std::string script;    // the script the console sends
    std::string fileName;  // the file it downloads
    std::string file;      // its bytes
    bool downloads;        // whether the printer runs the printer side of the downloads
    size_t bytes;          // what the printer has received once the job is done
    size_t timedFrom;      // the offsets of the first and the last byte timed
    size_t timedTo;
    std::function<bool(const sim::SimPrinter&)> complete; // whether every byte arrived as sent
};

// Bytes that differ from one 256-byte block to the next, without 1D, the first byte of the
// commands the printer acts on (reset, force stop).
std::string bulkData() {
    std::string data(kBulkBytes, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        const auto byte = static_cast<char>((i * 7 + i / 256) & 0xFF);
        data[i] = byte == '\x1d' ? '\x1c' : byte;
    }
    return data;
}

Job bulkJob() {
    Job job{"[BIN\r\n00 bulk.bin\r\n", "bulk.bin", bulkData(), false, kBulkBytes, 0, kBulkBytes - 1, {}};
    job.complete = [data = job.file](const sim::SimPrinter& printer) { return printer.received() == data; };
    return job;
}

Job flashJob() {
    Job job{"[FLA\r\nfw.bin\r\n",
            "fw.bin",
            flashbench::flashImage(kFlashSectors),
            true,
            flashbench::downloadBytes(kFlashSectors),
            flashbench::kFirstBlockHeader,
            flashbench::lastBlockByte(kFlashSectors),
            {}};
    job.complete = [image = job.file](const sim::SimPrinter& printer) {
        return flashbench::flashedWith(printer, image);
    };
    return job;
}

// When one job's timed bytes reached its printer, in steady-clock milliseconds.
struct Span {
    int64_t startMs;
    int64_t endMs;
    double seconds() const { return static_cast<double>(endMs - startMs) / 1000.0; }
};

// Runs `job` on the ports at `rows` of the six, sent one after the other from the console of a
// fresh pelcor. Each row's span, or the error that kept a job from ending whole.
std::variant<std::vector<Span>, std::string> runOnConsole(const Job& job, const std::vector<int>& rows) {
    PelcorPrinters folder(kSixPorts);
    if (!folder.ready())
        return std::string("a printer cannot listen on loopback");
    if (job.downloads)
        for (const auto& entry : folder.printers)
            entry->printer.enableDownloads();
    folder.home.write("SUPrinters.ini", "[Printers]\r\nNumButtons=1,M420\r\nM420=1,Scripts\r\n"
                                        "Scripts=Scripts,Script Selection,.,TXT,button.bmp\r\n");
    folder.home.write("button.bmp", pelcorconsole::kButtonPicture);
    folder.home.write(job.fileName, job.file);
    folder.home.write("job.txt", job.script);

    pelcorconsole::ConsoleOnScreen console;
    if (!console.start(folder.home.path()))
        return "the console never came up: " + (console.pelcor ? console.pelcor->errorOutput() : std::string());
    if (!testsupport::within(pelcorconsole::kWaitMs, [&] { return folder.allOpen(console.pelcor->pid()); }))
        return "a port did not open: " + console.pelcor->errorOutput();
    console.click(pelcorconsole::kFirstFile);
    for (const int row : rows) {
        // The list shows five lines at a time: the keys reach the sixth as well.
        console.click(pelcorconsole::kFirstPortLine);
        for (int down = 0; down < row; ++down)
            console.screen->press(testsupport::RemoteScreen::kDownKey);
        console.click(pelcorconsole::kSend);
    }
    std::vector<Span> spans;
    for (const int row : rows) {
        const PelcorPrinters::Printer& entry = *folder.printers.at(static_cast<size_t>(row));
        if (!entry.printer.waitForReceived(job.bytes, kJobLimitMs) || !job.complete(entry.printer))
            return entry.port + " did not get the whole job: " + console.pelcor->errorOutput();
        spans.push_back({receiptMs(entry.printer, job.timedFrom), receiptMs(entry.printer, job.timedTo)});
    }
    return spans;
}

void SixLinksAtOnce(benchmark::State& state, const Job& job) {
    for (auto _ : state) {
        std::vector<double> alone;
        for (int row = 0; row < static_cast<int>(kSixPorts.size()); ++row) {
            const auto run = runOnConsole(job, {row});
            if (const auto* error = std::get_if<std::string>(&run)) {
                state.SkipWithError(error->c_str());
                return;
            }
            alone.push_back(std::get<std::vector<Span>>(run).front().seconds());
        }
        const auto together = runOnConsole(job, {0, 1, 2, 3, 4, 5});
        if (const auto* error = std::get_if<std::string>(&together)) {
            state.SkipWithError(error->c_str());
            return;
        }
        const auto& spans = std::get<std::vector<Span>>(together);
        Span all = spans.front();
        double slowestAtOnce = 0;
        std::string label = "alone / at once, s:";
        for (size_t row = 0; row < spans.size(); ++row) {
            all.startMs = std::min(all.startMs, spans[row].startMs);
            all.endMs = std::max(all.endMs, spans[row].endMs);
            slowestAtOnce = std::max(slowestAtOnce, spans[row].seconds());
            char figures[64];
            std::snprintf(figures, sizeof figures, " %s %.2f / %.2f", kSixPorts[row].c_str(), alone[row],
                          spans[row].seconds());
            label += figures;
        }
        const double slowestAlone = *std::max_element(alone.begin(), alone.end());
        state.SetIterationTime(all.seconds());
        state.counters["slowest_alone_s"] = slowestAlone;
        state.counters["slowest_at_once_s"] = slowestAtOnce;
        state.counters["ratio"] = all.seconds() / slowestAlone;
        state.SetLabel(label);
    }
}

} // namespace

BENCHMARK_CAPTURE(SixLinksAtOnce, Bulk8MiB, bulkJob())->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SixLinksAtOnce, Flash1MiB, flashJob())->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
