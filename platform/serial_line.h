#pragma once
#include <cstdint>

namespace platform::serial_line {

// Line settings of a terminal device as the kernel holds them.
struct LineSettings {
    enum class Parity { None, Odd, Even, Mark, Space };

    uint32_t baudRate = 9600;   // any rate; ones without a standard code go through BOTHER
    uint8_t dataBits = 8;       // 5 to 8
    Parity parity = Parity::None;
    bool parityCheck = false;   // check the parity of received bytes
    bool twoStopBits = false;   // 1.5 stop bits with 5 data bits
    bool rtsCtsFlow = false;    // hardware flow control both ways
    bool xonXoffOut = false;    // output stops on a received XOFF character
    bool xonXoffIn = false;     // XOFF/XON sent when the input fills/empties
    uint8_t xonChar = 17;
    uint8_t xoffChar = 19;

    bool operator==(const LineSettings&) const = default;
};

// The state of the modem status lines.
struct ModemLines {
    bool cts = false;
    bool dsr = false;
    bool ring = false;
    bool carrier = false;
};

// Each call returns 0 or the errno value of the failed system call.

// Raw bytes both ways (no echo, no line editing, no character translation), receiver on, and the
// carrier line not needed for reading. Speed, size, parity and flow control are kept.
int makeRaw(int fd);
int readSettings(int fd, LineSettings& settings);
// Applies `settings` on top of the raw mode; EINVAL for data bits outside 5 to 8.
int applySettings(int fd, const LineSettings& settings);

int flushInput(int fd);  // drops received bytes not yet read
int flushOutput(int fd); // drops written bytes not yet sent
int drain(int fd);       // waits until written bytes have been sent
int outputQueued(int fd, int& bytes);

int modemLines(int fd, ModemLines& lines); // ENOTTY on a device without modem lines (a pty)
int setDtr(int fd, bool on);
int setRts(int fd, bool on);

// A pseudo-terminal's writes land at once in the other side's input: it has no transmit queue
// of its own, and a flush of its output could only reach bytes already given to the other side.
bool isPseudoTerminal(int fd);

} // namespace platform::serial_line
