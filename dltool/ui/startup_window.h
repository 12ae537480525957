#pragma once
#include <functional>
#include <memory>
#include <string>

#include <QTimer>
#include <QWidget>

#include "dltool/ui/main_window.h"

// The download tool's start-up window: never shown, captioned "Startup". Its one-shot timer
// creates and loads the main window 200 ms after Form_Load, so that the event loop runs first.
class frmStartup : public QWidget {
public:
    frmStartup(ProgramVersion version, std::string commandLine, std::function<void(int)> endProcess);
    ~frmStartup() override;
    frmStartup(const frmStartup&) = delete;
    frmStartup& operator=(const frmStartup&) = delete;

    // Starts tmrStateMachine.
    void Form_Load();
    // Once: creates the main window, loads it (which may run the automatic mode) and shows it.
    void tmrStateMachine_Timer();

    // The main window, once the start-up tick has made it.
    frmMain* mainForm() const { return main_.get(); }

    QTimer tmrStateMachine;

private:
    ProgramVersion version_;
    std::string commandLine_;
    std::function<void(int)> endProcess_;
    std::unique_ptr<frmMain> main_;
};
