// One request and its reply against the simulated printer over loopback TCP: sent through the
// engine (a queued write and reply on a TCP port, carried out pass by pass), and sent by a bare
// socket client, so that the engine's own cost shows as the difference.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/ratio_reporter.h"
#include "engine_state/port_state.h"
#include "platform/dispatcher.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_table.h"
#include "ports/tcp_port.h"
#include "script/engine_pass.h"
#include "tests/sim/sim_printer.h"

namespace {

const std::string kIdentityRequest("\x1d\x49\x40\x27", 4);
const std::string kIdentityReply("PRINTER-MODEL-17B", 17);

// The printer listens on a four-digit port, the form a TCP port name carries.
struct Printer {
    Printer() {
        printer.addRule(kIdentityRequest, kIdentityReply);
        for (int candidate = 9100 + static_cast<int>(::getpid() % 700); candidate < 9999; ++candidate)
            if ((port = printer.listenTcp(static_cast<uint16_t>(candidate))) != 0)
                break;
    }
    std::string name() const {
        char text[32];
        std::snprintf(text, sizeof text, "127.0.0.1, %04u", static_cast<unsigned>(port));
        return text;
    }
    sim::SimPrinter printer;
    uint16_t port = 0;
};

void EngineRoundTrip(benchmark::State& state) {
    Printer printer;
    auto tcp = std::make_shared<clsTCP>();
    if (printer.port == 0 || !tcp->OpenComm(printer.name())) {
        state.SkipWithError("no loopback link to the simulated printer");
        return;
    }
    PortCfg.assign({"TCP, 127.0.0.1, " + std::to_string(printer.port) + ", ON"});
    NumPorts = 1;
    PortCollection.add("TCP", tcp, 1);
    PortWorkEntry& work = portWork(1);
    int64_t received = 0;

    for (auto _ : state) {
        portRecord(1).RecvText.clear();
        QueueWrite(1, kIdentityRequest);
        QueueReply(1, 17, 17, STOP_R_NUM);
        while (work.ReadActive) {
            if (RunEnginePass())
                continue;
            // Nothing moved: sleep until the reader hands over data, as the event loop does.
            platform::dispatcher().waitFor(1, [&] { return tcp->BlockIsComplete(); });
        }
        received += portRecord(1).RecvCount;
        portRecord(1).RecvCount = 0;
    }
    if (received != static_cast<int64_t>(state.iterations()) * 17)
        state.SkipWithError("a reply did not come whole");
    PortCollection.clear();
    tcp->CloseComm();
}

void BareSocketRoundTrip(benchmark::State& state) {
    Printer printer;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(printer.port);
    if (printer.port == 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        state.SkipWithError("no loopback link to the simulated printer");
        return;
    }
    char reply[64];
    for (auto _ : state) {
        if (::send(fd, kIdentityRequest.data(), kIdentityRequest.size(), MSG_NOSIGNAL) != 4) {
            state.SkipWithError("send failed");
            break;
        }
        size_t got = 0;
        while (got < kIdentityReply.size()) {
            const ssize_t n = ::recv(fd, reply + got, sizeof reply - got, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        if (got != kIdentityReply.size()) {
            state.SkipWithError("a reply did not come whole");
            break;
        }
    }
    ::close(fd);
}

} // namespace

BENCHMARK(EngineRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BareSocketRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return runWithRatios(argc, argv, {{"EngineRoundTrip", "BareSocketRoundTrip"}});
}
