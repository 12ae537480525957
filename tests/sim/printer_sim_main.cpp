// printer-sim: a simulated printer on a pty or a loopback TCP link, for trying the programs
// without hardware.

#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/sim/hex_bytes.h"
#include "tests/sim/model_printer.h"
#include "tests/sim/sim_printer.h"

namespace {

// Goes to stdout on --help, and to stderr when no link mode is given or a TCP client has port 0.
constexpr const char* kUsage =
    "usage: printer-sim (--tcp-server PORT | --tcp-client PORT | --pty) [--model NAME]\n"
    "                   [--rule REQ=REPLY]... [--chunk SIZE[,GAPMS]] [--log]\n"
    "\n"
    "A simulated printer for trying the programs without hardware. It runs until interrupted\n"
    "(Ctrl+C or SIGTERM).\n"
    "\n"
    "  --tcp-server PORT  listen on 127.0.0.1:PORT, one connection at a time; PORT 0 lets the\n"
    "                     system choose. The port is printed on the first line of the output.\n"
    "  --tcp-client PORT  connect to a server on 127.0.0.1:PORT, retrying for 30 s, and connect\n"
    "                     again the same way whenever the connection ends.\n"
    "  --pty              create a pseudo-terminal and print the path of its port side on the\n"
    "                     first line of the output; use that path as the serial or printer device.\n"
    "  --rule REQ=REPLY   answer the request bytes REQ with the reply bytes REPLY, both in hex\n"
    "                     (\"1D 49 40 27=5F 4D 4F 44 45 4C 00\"). May be repeated. Without any rule\n"
    "                     a default set is loaded: identity 1D 49 40 27, version 1D 49 40 A3 and\n"
    "                     status 10 04 01.\n"
    "  --model NAME       be a printer of that model (M410, M420, ...): it reports the name in its\n"
    "                     identity and firmware version 4.50, and sends its configuration memory\n"
    "                     (522 bytes) on 1B 4E 56.\n"
    "  --chunk SIZE[,GAPMS]\n"
    "                     send every reply of the rules and the model in writes of SIZE bytes,\n"
    "                     GAPMS milliseconds apart (default 50), as a printer that answers in\n"
    "                     pieces; the last write holds what is left.\n"
    "  --log              print every write the printer receives, as hex, with the seconds since\n"
    "                     start.\n"
    "  --help             show this text.\n"
    "\n"
    "Always: 1D 04 01 (force stop) is answered with 06; 1D FF (reset) closes a TCP connection.\n"
    "The printer side of the flash, boot and image-bank downloads runs as well: from 1B 5B 7D on,\n"
    "1D 01 is answered with the top sector 3F and the erase, sector, block and image-bank\n"
    "commands with 06 (an image bank's last byte with the status 00).\n";

// How long the client keeps trying to connect.
constexpr int kClientRetryMs = 30000;
// Pause between two pieces of a reply when --chunk names none.
constexpr int kDefaultChunkGapMs = 50;

struct Options {
    enum class Mode { None, TcpServer, TcpClient, Pty } mode = Mode::None;
    uint16_t port = 0;
    std::vector<std::pair<std::string, std::string>> rules;
    bool log = false;
    std::string model;
    // Any value other than 0 comes from parseChunk, which only allows a size of at least 1.
    size_t chunkSize = 0; // 0: every reply in one write
    int chunkGapMs = kDefaultChunkGapMs;
};

// Decimal only, and the whole text must convert. strtol stops at the first character it cannot
// use, so "12x" leaves end on 'x' and fails. The explicit empty check refuses "", where end would
// also point at the closing zero.
bool parseNumber(std::string_view text, long low, long high, long& value) {
    const std::string digits(text);
    char* end = nullptr;
    value = std::strtol(digits.c_str(), &end, 10);
    return !digits.empty() && *end == '\0' && value >= low && value <= high;
}

bool parsePort(std::string_view text, uint16_t& port) {
    long value = 0;
    if (!parseNumber(text, 0, 65535, value))
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

// SIZE[,GAPMS]: a size from 1 byte, a gap up to a minute.
bool parseChunk(std::string_view text, Options& options) {
    // Without a comma, find() returns npos and substr(0, npos) is the whole text, so "300" gives
    // size 300 and the default gap. "12," fails because the empty gap text is refused.
    const size_t comma = text.find(',');
    long size = 0;
    long gap = kDefaultChunkGapMs;
    if (!parseNumber(text.substr(0, comma), 1, 1L << 20, size) ||
        (comma != std::string_view::npos && !parseNumber(text.substr(comma + 1), 0, 60000, gap)))
        return false;
    options.chunkSize = static_cast<size_t>(size);
    options.chunkGapMs = static_cast<int>(gap);
    return true;
}

bool parseRule(std::string_view text, Options& options) {
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return false;
    const auto request = sim::bytesFromHex(text.substr(0, equals));
    const auto reply = sim::bytesFromHex(text.substr(equals + 1));
    // A rule needs at least one request byte, so "=06" is refused; an empty reply is accepted.
    if (!request || !reply || request->empty())
        return false;
    options.rules.emplace_back(*request, *reply);
    return true;
}

// Returns 0 when the options are good, otherwise the exit code to end with.
int parseOptions(int argc, char** argv, Options& options) {
    // Only one link option may be given. A second one, even the same option, makes setMode fail,
    // so "--pty --pty" ends with code 2.
    auto setMode = [&](Options::Mode mode) {
        if (options.mode != Options::Mode::None)
            return false;
        options.mode = mode;
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that needs a value but comes last falls through to the unknown-option branch,
        // so "--tcp-server" alone ends with code 2.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            // -1 means end successfully; main turns it into exit code 0.
            return -1;
        } else if (arg == "--log") {
            options.log = true;
        } else if (arg == "--pty") {
            if (!setMode(Options::Mode::Pty))
                return 2;
        } else if ((arg == "--tcp-server" || arg == "--tcp-client") && hasValue) {
            if (!setMode(arg == "--tcp-server" ? Options::Mode::TcpServer : Options::Mode::TcpClient) ||
                !parsePort(argv[++i], options.port)) {
                std::fprintf(stderr, "printer-sim: bad port or more than one link\n");
                return 2;
            }
        } else if (arg == "--model" && hasValue) {
            options.model = argv[++i];
        } else if (arg == "--chunk" && hasValue) {
            if (!parseChunk(argv[++i], options)) {
                std::fprintf(stderr, "printer-sim: bad chunk \"%s\" (SIZE[,GAPMS])\n", argv[i]);
                return 2;
            }
        } else if (arg == "--rule" && hasValue) {
            if (!parseRule(argv[++i], options)) {
                std::fprintf(stderr, "printer-sim: bad rule \"%s\" (hex bytes = hex bytes)\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "printer-sim: unknown or incomplete option \"%s\"\n", argv[i]);
            return 2;
        }
    }
    // A client needs a real port to connect to. Port 0 only makes sense for the server, where the
    // system chooses a port.
    if (options.mode == Options::Mode::None || (options.mode == Options::Mode::TcpClient && options.port == 0)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return 0;
}

void addDefaultRules(sim::SimPrinter& printer) {
    // A made-up model: 17 bytes, "_" + model name + NUL as printers report their identity.
    printer.addRule(std::string("\x1D\x49\x40\x27", 4), std::string("_SIMULATOR TP-80\0", 17));
    printer.addRule(std::string("\x1D\x49\x40\xA3", 4), std::string("_VER 1.00\0", 10));
    printer.addRule(std::string("\x10\x04\x01", 3), std::string("\x16", 1));
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int code = parseOptions(argc, argv, options))
        return code < 0 ? 0 : code;

    // Block the stop signals before any thread starts, so that only sigwait() below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Rules are added in this order: the defaults (only without --rule), then the model's, then
    // those from the command line.
    sim::SimPrinter printer;
    if (options.rules.empty())
        addDefaultRules(printer);
    if (!options.model.empty())
        sim::addModelRules(printer, options.model);
    for (const auto& [request, reply] : options.rules)
        printer.addRule(request, reply);
    printer.setReplyPieces(options.chunkSize, options.chunkGapMs);
    printer.enableDownloads();
    if (options.log) {
        // Log times count from here and are printed as seconds with millisecond places.
        const int64_t startMs = sim::steadyMs();
        printer.setWriteObserver([startMs](const sim::WriteRecord& record) {
            std::printf("%10.3f  %s\n", static_cast<double>(record.atMs - startMs) / 1000.0,
                        sim::hexOf(record.bytes).c_str());
            std::fflush(stdout);
        });
    }

    int master = -1;
    int slave = -1;
    switch (options.mode) {
    case Options::Mode::TcpServer: {
        // 0 is taken as failure; otherwise the bound port is printed, which is the system's choice
        // when 0 was asked.
        const uint16_t port = printer.listenTcp(options.port);
        if (port == 0) {
            std::fprintf(stderr, "printer-sim: cannot listen on 127.0.0.1:%u\n", options.port);
            return 1;
        }
        std::printf("%u\n", port);
        break;
    }
    case Options::Mode::TcpClient:
        // A client connects again after each connection ends, as the usage text promises.
        printer.setReconnect(true);
        printer.startConnectTcp(options.port, kClientRetryMs);
        std::fprintf(stderr, "printer-sim: connecting to 127.0.0.1:%u\n", options.port);
        break;
    case Options::Mode::Pty: {
        char name[256] = {};
        termios raw{};
        // Raw mode makes the port side pass bytes unchanged, with no echo, line editing or newline
        // translation, which binary printer commands need.
        cfmakeraw(&raw);
        if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
            std::perror("printer-sim: openpty");
            return 1;
        }
        // Our own hold on the port side keeps the pty alive while no program has it open.
        printer.servePty(master);
        std::printf("%s\n", name);
        break;
    }
    case Options::Mode::None:
        break;
    }
    // stdout may be a pipe and so fully buffered; without the flush, a reader waiting for the port
    // or path line would wait until exit.
    std::fflush(stdout);

    int signal = 0;
    // Blocks until SIGINT or SIGTERM arrives. Because both are blocked in every thread, they are
    // taken here instead of ending the process.
    sigwait(&stopSignals, &signal);
    printer.stop();
    // Both pty ends are closed only after the printer has been stopped, since until then it serves
    // the master.
    if (master >= 0) {
        close(slave);
        close(master);
    }
    return 0;
}
