// A 1 MiB flash download against the simulated printer, over loopback TCP and over a pty: sent
// through the engine (the download's steps, writes and replies carried out pass by pass, the way
// the programs drive it), and sent by a bare client that runs the same handshake directly on the
// socket or the terminal. The time taken is the printer's: from the first sector command it
// receives to the last byte of the last block, so the download's fixed pauses before and after
// do not count.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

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

constexpr int kSectors = 16; // 1 MiB
constexpr int kSectorBytes = 65536;
constexpr int kBlockBytes = 256;
// Bytes the printer receives before the first sector command: enter, top sector, erase.
constexpr size_t kBeforeSectors = 3 + 2 + 2;
// Bytes up to the end of the last block's data (the reset follows).
constexpr size_t kThroughLastBlock = kBeforeSectors + kSectors * (3 + (kSectorBytes / kBlockBytes) * (6 + kBlockBytes));

std::string firmware() {
    std::string image(static_cast<size_t>(kSectors) * kSectorBytes, '\0');
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return image;
}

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

// Seconds between the printer's receipt of the byte at `from` and of the byte at `to`.
double printerSeconds(const sim::SimPrinter& printer, size_t from, size_t to) {
    int64_t startMs = -1, endMs = -1;
    size_t offset = 0;
    for (const sim::WriteRecord& record : printer.writes()) {
        const size_t next = offset + record.bytes.size();
        if (startMs < 0 && from < next)
            startMs = record.atMs;
        if (endMs < 0 && to < next)
            endMs = record.atMs;
        offset = next;
    }
    return startMs < 0 || endMs < 0 ? -1 : static_cast<double>(endMs - startMs) / 1000.0;
}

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

// The same handshake, done directly on a descriptor (socket or terminal).
class BareClient {
public:
    explicit BareClient(int fd) : fd_(fd) {}

    bool download(const std::string& image) {
        if (!send("\x1b\x5b\x7d") || !ask("\x1d\x01") || !ask("\x1d\x0e"))
            return false;
        for (int s = 0; s < kSectors; ++s) {
            if (!ask(std::string("\x1d\x02", 2) + static_cast<char>(s)))
                return false;
            for (int offset = 0; offset < kSectorBytes; offset += kBlockBytes) {
                const std::string header = std::string("\x1d\x11", 2) + static_cast<char>(offset % 256) +
                                           static_cast<char>(offset / 256) + static_cast<char>(kBlockBytes % 256) +
                                           static_cast<char>(kBlockBytes / 256);
                if (!send(header) || !ask(image.substr(static_cast<size_t>(s) * kSectorBytes + offset, kBlockBytes)))
                    return false;
            }
        }
        return send("\x1d\xff");
    }

private:
    bool send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Sends and waits for the printer's one-byte answer.
    bool ask(const std::string& bytes) {
        char answer = 0;
        return send(bytes) && ::read(fd_, &answer, 1) == 1;
    }

    int fd_;
};

// A four-digit loopback port, the form a TCP port name carries.
uint16_t listenOnFourDigits(sim::SimPrinter& printer) {
    for (int candidate = 9100 + static_cast<int>(::getpid() % 700); candidate < 9999; ++candidate)
        if (printer.listenTcp(static_cast<uint16_t>(candidate)) == candidate)
            return static_cast<uint16_t>(candidate);
    return 0;
}

struct Folder {
    Folder() { home.write("fw.bin", image); }
    std::string image = firmware();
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
        printer.waitForReceived(kThroughLastBlock + 2, 5000);
        const double seconds = printerSeconds(printer, kBeforeSectors, kThroughLastBlock - 1);
        if (seconds < 0 || printer.downloads().blocks.size() != kSectors * kSectorBytes / kBlockBytes) {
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
        printer.waitForReceived(kThroughLastBlock + 2, 5000);
        printer.stop();
    }
    sim::SimPrinter& printer;
    testsupport::PtyPair pty;
};

void EngineFlashOverTcp(benchmark::State& state) {
    timeDownloads(state, [](sim::SimPrinter& printer, const Folder& folder) {
        const uint16_t port = listenOnFourDigits(printer);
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
        const uint16_t port = listenOnFourDigits(printer);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        const bool ok = port != 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                        BareClient(fd).download(folder.image);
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
        const int fd = ::open(link.pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        bool ok = fd >= 0 && ::tcgetattr(fd, &raw) == 0;
        if (ok) {
            ::cfmakeraw(&raw);
            ok = ::tcsetattr(fd, TCSANOW, &raw) == 0 && BareClient(fd).download(folder.image);
        }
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
