#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QTimer>

#include "console/link_watchdog.h"
#include "portmgr/main_window_services.h"

class EngineDriver;
class frmMain;

// The start-up window of the printer utility: it has no visible controls, only the program's three
// timers and the link watchdog.
//   tmrStateMachine  200 ms, once: reads Startup.ini, creates and opens the ports, shows the
//                    console and starts the engine;
//   tmrAutoMode     1000 ms, once: auto mode (a script named on the command line or by the
//                    AUTOMODE option is sent at once);
//   tmrMain          500 ms, from the start-up on: the console's clock and the link watchdog.
// It is also what the port manager and the engine ask of the windows (MainWindowServices).
class frmStartup : public MainWindowServices {
public:
    // `commandLine`: the program's arguments joined by blanks. `endProcess` ends the program.
    frmStartup(EngineDriver& engine, std::string commandLine, std::function<void(int)> endProcess);
    ~frmStartup() override;
    frmStartup(const frmStartup&) = delete;
    frmStartup& operator=(const frmStartup&) = delete;

    // Prepares the window and starts tmrStateMachine and tmrAutoMode.
    void Form_Load();

    void tmrStateMachine_Timer();
    void tmrAutoMode_Timer();
    void tmrMain_Timer();

    // MainWindowServices: the console's port list, and the watchdog.
    void UpdatePortDisp() override;
    void GetSetIndex(bool bSec, int16_t& giSecChannel) override;
    void InitializeTimeout(int16_t port, int32_t ms) override;
    bool LinkRecoveryUnderWay(int16_t port) const override;

    // The link watchdog of every port.
    LinkWatchdog& linkWatchdog() { return watchdog_; }
    // The console, once the start-up tick has made it.
    frmMain* mainForm() const { return main_.get(); }
    // The program's command line, as the program was started with it.
    const std::string& commandLine() const { return commandLine_; }

    QTimer tmrStateMachine;
    QTimer tmrAutoMode;
    QTimer tmrMain;

private:
    void runAutoMode();
    // Ends an auto-mode run of a typed ini file that started no script and no download: a
    // stored image its read-out was opened with is read out, and the run ends with that;
    // anything else it did (or its refusal) ends the run as one that started nothing.
    void endIniAutoMode();
    // Ends an auto-mode run whose send started nothing, saying `why`.
    void endAutoModeUnstarted(const std::string& why);

    EngineDriver& engine_;
    std::string commandLine_;
    std::function<void(int)> endProcess_;
    LinkWatchdog watchdog_;
    std::unique_ptr<frmMain> main_;
    bool started_ = false;     // the start-up tick has finished
    bool autoModeDue_ = false; // the auto-mode tick came before that
};

// The program's two windows, for the windows that reach them.
inline frmStartup* StartupForm = nullptr;
inline frmMain* MainForm = nullptr;
