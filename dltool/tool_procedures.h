#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The procedures in which the download tool and its lean build differ: how bytes reach the
// printer, how a send waits for its reply, the few command-file and configuration lines whose
// handling depends on the port, and the port a fresh start has. The shared core and windows
// call them only through toolProcedures(). They start out as the download tool's own (its USB
// port manager, the port object's waits); the lean build installs its own at start-up. Main
// thread only.
struct ToolProcedures {
    // Every entry is installed by each build, also where it has nothing to do.

    // The one write path: every sender hands its bytes here, one write per call.
    std::function<void(const std::string& data)> PortReady;
    // Called around the writes of one graphics download.
    std::function<void()> BeginDownload;
    std::function<void()> EndDownload;

    // Sends a data line and waits for `count` reply bytes (see dlcomm::WaitForResponse).
    std::function<void(const std::string& data, int32_t count, bool checkStatus)> WaitForResponse;
    // Collects a "[GET" data reply until the printer has been quiet for DataWaitPeriod.
    std::function<void()> WaitData;
    // Waits for one reply of the flash download.
    std::function<void(int32_t unused)> DownloadWaitForResponse;

    // Adds the port at start-up and opens it when the port line ends in ON; false with the reason
    // in PortErrText.
    std::function<bool()> ConfigureDevices;
    // Checks the port before a send, a reset or a flash step; a port that cannot be used sets
    // Abort.
    std::function<void()> CheckPort;
    // Opens the port again after a printer reset; false with the reason in PortErrText.
    std::function<bool()> ReopenPort;
    // Why the port a run needs is missing or OFF, "port <name>: <reason>", while it has never
    // reached the printer (PrinterReached); "" otherwise: a printer lost after it was reached is
    // the failure of the step that met the loss.
    std::function<std::string()> PortUnavailable;

    // A bitmap or logo download in OPOS mode; false when it did not happen.
    std::function<bool(int16_t kind, const std::string& bankText, const std::string& fileName)> LoadLogoBitmap;

    // Command-file lines of the "[POR", "[DL_" and "[OPO" sections outside binary-build mode.
    std::function<void(const std::string& line)> PortConfigLine;
    std::function<void(const std::string& line)> BaudLine;
    std::function<void(const std::string& line)> OposLine;

    // After a failed run, the printer is switched back to BaudRate when the setup window shows
    // another baud rate (otherwise, in automatic mode, it is reset).
    bool RestoreBaudAfterError = true;

    // Sets the port once a configuration file's serial port line (COM1 to COM8) has been applied.
    std::function<void()> SerialLineApplied;

    // PortSetting and ConnectionMode as SetDefaultConfiguration sets them.
    std::string DefaultPortSetting = "USB, PRINTER CLASS, ON";
    std::string DefaultConnectionMode = "DIRECT";
};

// The procedures in force.
ToolProcedures& toolProcedures();

// The download tool's own procedures, which toolProcedures() holds until a program installs
// others.
ToolProcedures fullToolProcedures();

// Holds the printer open across the writes of one download, for a build that opens it per send.
class DownloadWrites {
public:
    DownloadWrites();
    ~DownloadWrites();
    DownloadWrites(const DownloadWrites&) = delete;
    DownloadWrites& operator=(const DownloadWrites&) = delete;
};
