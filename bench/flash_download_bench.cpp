// A 1 MiB flash download against the simulated printer, over loopback TCP and over a pty: sent
// through the engine (the download's steps, writes and replies carried out pass by pass, the way
// the programs drive it), and sent by a bare client that runs the same handshake directly on the
// socket or the terminal. The time taken is the printer's: from the first sector command it
// receives to the last byte of the last block, so the download's fixed pauses before and after
// do not count.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "bench/bare_links.h"
#include "bench/flash_handshake.h"
#include "bench/printer_receipts.h"
#include "bench/ratio_reporter.h"
#include "engine_state/port_state.h"
#include "platform/dispatcher.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_table.h"
#include "ports/serial_port.h"
#include "ports/tcp_port.h"
#include "script/download_record.h"
#include "script/downloads.h"
#include "script/engine_pass.h"
#include "script/file_procedures.h"
#include "script/flash_download.h"
#include "tests/sim/sim_printer.h"
#include "tests/support/fake_status_list.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr size_t kSectors = 16; // 1 MiB

// The main thread's queue, counting the posted work it has run: the engine's loop sleeps until
// posted work has run (a reader's block, a device's completion), as the programs' engine driver
// does.
class CountingDispatcher : public platform::QueueDispatcher {
public:
    CountingDispatcher() : QueueDispatcher(platform::clock()) {}
    void post(std::function<void()> work) override {
        QueueDispatcher::post([this, work = std::move(work)] {
            work();
            ++ran_;
        });
    }
    uint64_t ran() const { return ran_; }

private:
    uint64_t ran_ = 0; // main thread only
};

// One download through the engine on port 1, already opened as `port`. False on a hang or abort.
bool engineDownload(const std::shared_ptr<PortInterface>& port, const std::string& key,
                    const std::string& line, const testsupport::TempFolder& home) {
    // The download's lines go to a status list that nobody shows; a failure prints them.
    testsupport::CapturedConsole console;
    PortWork = {};
    PortRecord = {};
    FlashDlRec = {};
    PortCollection.clear();
    PortCfg.assign({line});
    NumPorts = 1;
    PortCollection.add(key, port, 1);
    PortRecord[1].ScriptFile = home.file("script.txt");
    SetDefaultPath(1, home.file("script.txt"));
    if (!FlashDownload(1, false, "fw.bin"))
        return false;
    QueueWrite(1, WaitOutputBytes);
    PortWork[1].FlashDlActive = true;

    auto& queue = static_cast<CountingDispatcher&>(platform::dispatcher());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    const PortWorkEntry& w = PortWork[1];
    while (w.FlashDlActive || w.WritePending || w.ReadActive) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        const uint64_t seen = queue.ran();
        if (RunEnginePass())
            continue;
        // Nothing moved: sleep until posted work has run, looking again after 1 ms at most.
        queue.waitFor(1, [&] { return queue.ran() != seen; });
    }
    const bool ok = !w.PortStopFlag;
    PortCollection.clear();
    if (!ok)
        for (const std::string& line : console.list.items)
            std::fprintf(stderr, "%s\n", line.c_str());
    return ok;
}

struct Folder {
    Folder() { home.write("fw.bin", image); }
    std::string image = flashbench::flashImage(kSectors);
    testsupport::TempFolder home;
    testsupport::ScopedEnv homeVariable{"PELCOR_HOME", home.path()};
};

// Runs `download` against a fresh printer for every iteration and takes the printer's time.
// `download` sets up its link to the printer and returns false when the download did not
// finish.
void timeDownloads(benchmark::State& state,
                   const std::function<bool(sim::SimPrinter& printer, const Folder& folder)>& download) {
    Folder folder;
    for (auto _ : state) {
        sim::SimPrinter printer;
        printer.enableDownloads();
        if (!download(printer, folder)) {
            state.SkipWithError("the download did not finish");
            break;
        }
        printer.waitForReceived(flashbench::downloadBytes(kSectors), 5000);
        const double seconds =
            printerSeconds(printer, flashbench::kBeforeSectors, flashbench::lastBlockByte(kSectors));
        if (seconds < 0 || !flashbench::flashedWith(printer, folder.image)) {
            state.SkipWithError("the printer did not get the whole image");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// A pty whose master side the printer serves; at the end the printer takes in what is still on
// its way and stops before the pty goes.
struct PtyPrinter {
    explicit PtyPrinter(sim::SimPrinter& served) : printer(served) { printer.servePty(pty.masterFd()); }
    ~PtyPrinter() {
        printer.waitForReceived(flashbench::downloadBytes(kSectors), 5000);
        printer.stop();
    }
    sim::SimPrinter& printer;
    testsupport::PtyPair pty;
};

void EngineFlashOverTcp(benchmark::State& state) {
    timeDownloads(state, [](sim::SimPrinter& printer, const Folder& folder) {
        const uint16_t port = printer.listenTcpOnFourDigitPort();
        auto tcp = std::make_shared<clsTCP>();
        char name[32];
        std::snprintf(name, sizeof name, "127.0.0.1, %04u", static_cast<unsigned>(port));
        const bool ok = port != 0 && tcp->OpenComm(name) &&
                        engineDownload(tcp, "TCP", "TCP, 127.0.0.1, " + std::to_string(port) + ", ON", folder.home);
        tcp->CloseComm();
        return ok;
    });
}

void BareFlashOverTcp(benchmark::State& state) {
    timeDownloads(state, [](sim::SimPrinter& printer, const Folder& folder) {
        const uint16_t port = printer.listenTcpOnFourDigitPort();
        const int fd = port != 0 ? bareTcpLink(port) : -1;
        const bool ok = fd >= 0 && flashbench::BareFlashClient(fd).download(folder.image);
        if (fd >= 0)
            ::close(fd);
        return ok;
    });
}

void EngineFlashOverPty(benchmark::State& state) {
    timeDownloads(state, [](sim::SimPrinter& printer, const Folder& folder) {
        const PtyPrinter link(printer);
        folder.home.write("devices.ini", "[Devices]\r\nCOM1=" + link.pty.slavePath() + "\r\n");
        auto serial = std::make_shared<clsRS232>();
        const bool ok = serial->OpenComm("COM1") &&
                        engineDownload(serial, "COM1", "COM1, 115200, DTR, ON", folder.home);
        serial->CloseComm();
        return ok;
    });
}

void BareFlashOverPty(benchmark::State& state) {
    timeDownloads(state, [](sim::SimPrinter& printer, const Folder& folder) {
        const PtyPrinter link(printer);
        const int fd = bareTerminalLink(link.pty.slavePath());
        const bool ok = fd >= 0 && flashbench::BareFlashClient(fd).download(folder.image);
        if (fd >= 0)
            ::close(fd);
        return ok;
    });
}

} // namespace

#define FLASH_BENCHMARK(name) \
    BENCHMARK(name)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)

FLASH_BENCHMARK(EngineFlashOverTcp);
FLASH_BENCHMARK(BareFlashOverTcp);
FLASH_BENCHMARK(EngineFlashOverPty);
FLASH_BENCHMARK(BareFlashOverPty);

int main(int argc, char** argv) {
    CountingDispatcher queue;
    platform::setDispatcher(&queue);
    InstallDownloads();
    const int result = runWithRatios(argc, argv, {{"EngineFlashOverTcp", "BareFlashOverTcp"},
                                                  {"EngineFlashOverPty", "BareFlashOverPty"}});
    platform::setDispatcher(nullptr);
    return result;
}
