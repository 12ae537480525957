#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The port table: the configured port lines in port order, and the settings kept beside them.
// All of it belongs to the main thread.

// The port lines, numbered from 1 like the ports they describe.
class PortLineTable {
public:
    // Line i. A number outside 1..size() raises run-time error 9 (Subscript out of range).
    std::string& operator()(int i);
    const std::string& operator()(int i) const;

    int size() const { return static_cast<int>(lines_.size()); }
    void append(std::string line) { lines_.push_back(std::move(line)); }
    void assign(std::vector<std::string> lines) { lines_ = std::move(lines); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// Baud rate and flow control of one serial port number, applied when the port opens (the line
// text only shows them). State is what Startup.ini said at start-up.
struct ComSetting {
    std::string Baud;  // "115200", "57600", "38400", "19200" or "9600"
    std::string Flow;  // "DTR" or "XON"
    std::string State; // "ON" or "OFF"
};

inline constexpr int kComNumbers = 9;

extern PortLineTable PortCfg;
extern int16_t NumPorts; // lines in use: PortCfg(1) .. PortCfg(NumPorts)
extern int16_t MaxPorts; // most lines the setup window lets the user create
extern std::array<ComSetting, kComNumbers> ComSettings; // index = COM number - 1
extern std::string TcpAddr;     // the TCP client connects here, whatever its line shows
extern std::string TcpPort;
extern std::string UsbAdaptor1; // upper-case COM names of USB-to-serial adaptors; "" = none
extern std::string UsbAdaptor2;
extern std::string PortErrText; // reason of the last port operation that failed

// Puts the port table and its settings back to their program-start values.
void resetPortTable();

// ComSettings of the COM number in the 4th character of `line` ("COM3, ..." gives entry 2).
// Anything but a digit 1..9 there raises run-time error 9.
ComSetting& comSettingOf(const std::string& line);
