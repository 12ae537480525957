#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "console_line/run_exit.h"

// The procedures the engine and the script interpreter hand work to: the script interpreter,
// the downloads, the configuration read-out window and the image tools. Each is installed by
// the part of the program that provides it; tests install fakes. An entry that is not
// installed is never pretended: the caller shows its "not available" line and stops the port's
// work (see notAvailable below).
//
// The stop flag is the port's PortStopFlag as it was when the call was made; a file name (and a
// prefix) is used only to start new work, the engine passing "" to go on with the running one.
struct EngineProcedures {
    // Reads script lines on the port until one needs port I/O, a download or a delay.
    std::function<void(int port, bool stop, const std::string& fileName)> RunScript;
    // One step of a download; true when it ran, with its output in WaitOutputBytes (and, for
    // the flash and image-bank downloads, the reply in ExpectedCount and ReadStopMode).
    std::function<bool(int port, bool stop, const std::string& prefix, const std::string& fileName)>
        DownloadFile;
    std::function<bool(int port, bool stop, const std::string& fileName)> FlashDownload;
    std::function<bool(int port, bool stop, const std::string& fileName)> BootDownload;
    std::function<bool(int port, bool stop, const std::string& fileName)> ImagerBankDownload;
    // Judges the reply that ended a flash download's read.
    std::function<void(int port)> DownloadResponse;
    // Interprets the configuration that a read-out script received.
    std::function<void(int port, bool stop)> ProcessConfigFile;
    // Unloads the main window, which ends the program: what auto mode does once its work has
    // ended. Until the window installs it there is no window to unload and nothing happens.
    std::function<void()> UnloadMainForm;
    // An image-tool line of a script (show an image, its MICR text or its tags); false when it
    // failed, with the reason in TiffErrText().
    std::function<bool(int port, const std::string& line)> ProcessTiffFile;
    std::function<std::string()> TiffErrText;
};

// Ends the run when the program runs in auto mode (AUTOMODE in Startup.ini or a command line):
// a failure is recorded for the exit status with its reason, then the main window is unloaded,
// which ends the program. Nothing happens outside auto mode.
void UnloadMainFormInAutoMode(RunExit exit = RunExit::Succeeded, const std::string& reason = {});

// Ends an auto-mode run that failed on `port` (UnloadMainFormInAutoMode). The reason is what
// stopped the port when it was stopped for a failure (a link error, a time-out), otherwise
// `cause`; while a script runs on the port it names the script file and the line it stopped on.
// A download file that a script names is not the run's own file: a script that cannot open one
// stopped on an error (RunExit::Failed).
void FailAutoRun(int port, RunExit exit, const std::string& cause);

// Ends an auto-mode run whose port's link failed for `reason`, as FailAutoRun does for a failure
// that stopped the port.
void FailAutoRunOnLink(int port, const std::string& reason);

// Ends an auto-mode run whose file or image-bank download succeeded, when the download was the
// run's own work (the console started it; no script runs on the port); one that a script started
// ends with the script. A good flash or boot download ends the run whatever started it. A
// download after which the printer restarts ends the run once the restart is over
// (EndAutoRunWithRestart).
void EndDownloadRunInAutoMode(int port);

// Notes on the record of the script running on `port` a failure it goes on past, "script <file>
// <how> on line <n>: <cause>"; the first one noted stands, and the script's run fails with it at
// its end. Nothing when no script runs there.
void NotePassedFailure(int port, const std::string& how, const std::string& cause);

// The port whose running script uses `port` as its second port (COMM SEC): what the wait lines
// and the reads there do is that script's. 0 when there is none.
int ScriptUsingSecondPort(int port);

// What the console shows when a port's work was stopped by an error or by Cancel.
inline constexpr const char* kCancelLine = "Error or operator initiated cancel";

// What stopped the port's work: the failure it was stopped for, `otherwise` when it was not
// stopped or stopped without one.
std::string stopCause(int port, const std::string& otherwise);

// The reason of a run whose script stopped on `line` of `file` for `cause`.
std::string scriptStopReason(const std::string& file, int64_t line, const std::string& cause);

EngineProcedures& engineProcedures();

// The console line shown when an entry is needed but not installed.
inline constexpr const char* kScriptNotAvailable = "Script interpreter not available";
inline constexpr const char* kFileDownloadNotAvailable = "File download not available";
inline constexpr const char* kFlashDownloadNotAvailable = "Flash download not available";
inline constexpr const char* kBootDownloadNotAvailable = "Boot download not available";
inline constexpr const char* kImageDownloadNotAvailable = "Image bank download not available";
inline constexpr const char* kConfigReadOutNotAvailable = "Configuration read-out not available";
inline constexpr const char* kImageToolsNotAvailable = "Image tools not available";

// Shows `line` and stops the port: for work whose procedure is not installed.
void notAvailable(int port, const char* line);
