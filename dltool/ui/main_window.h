#pragma once
#include <functional>
#include <memory>
#include <string>

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "dltool/dl_windows.h"
#include "widgets/status_list_view.h"

class DirListBox;
class DriveListBox;
class FileListBox;
class frmSetup;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// A label that reports double-clicks (lblPort).
class DoubleClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The program version lblVersion shows.
struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

// The download tool's main window. Loading it sets the defaults, reads the configuration files
// and the command line, fills the command list, loads the setup window and configures the port;
// in automatic mode it then runs the pre-file, the file and the post-file through the Send button
// and ends the program. In manual mode the buttons start every piece of work:
//   Send         by the selected mode: a command file (Script), a typed command (Function), a
//                graphics file (Logo), a flash or boot file (Download)
//   keyed Send   typed bytes, with a counted reply wait; 1D FF alone resets the printer
//   Cancel, Reset Printer, Clear, ClearStatus, Setup, Debug, and a double-click on the port
//   label switches the USB port off and on.
// Its 100 ms timer shows the clock and runs the time-out test that ends a wait.
//
// The controls carry the system's names and are public, so that a build with different controls
// can hide or add its own; the handlers it may replace are virtual.
class frmMain : public QWidget, public DownloadMainWindow {
public:
    // `commandLine`: the program's arguments joined by blanks. `endProcess` ends the program
    // with the exit code it is given.
    frmMain(ProgramVersion version, std::string commandLine, std::function<void(int)> endProcess);
    ~frmMain() override;
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;

    // ---- Loading and leaving ----
    virtual void Form_Load();
    // Closes OPOS, unloads the setup window and ends the program.
    virtual void Form_Unload();
    void btnExit_Click();

    // ---- Sends and buttons ----
    virtual void btnSend_Click();
    virtual void btnSendInput_Click();
    void btnCancel_Click();
    virtual void btnReset_Click();
    void btnClearResponse_Click();
    void btnClearStatus_Click();
    void btnSetup_Click();
    void cmdTest_Click();
    virtual void lblPort_DblClick();
    void lstCommands_Click();

    // ---- Modes, file pickers and timing ----
    void optScript_Click();
    void optLogo_Click();
    void OptFunction_Click();
    void optDownLoad_Click();
    void optFlash_Click();
    void optBoot_Click();
    void SetPrinterDirectory();
    void drvSelect_Change();
    void dirSelect_Change();
    void filSelect_Click();
    void tmrMain_Timer();

    // ---- What the core and the setup window ask of the window ----
    StatusList& lstUtilityStatus() override { return statusList_; }
    void Minimize() override;
    void DisableButton(const std::string& controlName) override;
    void SetTxtResponse(const std::string& text) override;
    void AppendTxtResponse(const std::string& text) override;
    void UpdatePortDisp() override;
    void InitializeTimerCount() override;
    void SetMousePointer(int pointer) override;
    void MsgBox(const std::string& text) override;

    // The caption of lblPort, always shown whole.
    std::string PortCaption() const;
    void SetPortCaption(const std::string& caption);

    // The setup window; null before the load creates it and after the unload.
    frmSetup* setupForm() const { return setup_.get(); }

    // Shows a message box with an OK button. Tests replace it.
    std::function<void(const std::string&)> messageBox;

    // ---- Controls ----
    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblTimeIs;
    QGroupBox* fraUtility;
    QRadioButton* optFlash;
    QRadioButton* optBoot;
    QRadioButton* optScript;
    QRadioButton* optLogo;
    QRadioButton* OptFunction;
    QRadioButton* optDownLoad;
    QGroupBox* fraPort;
    QLabel* lblTo;
    DoubleClickLabel* lblPort;
    QGroupBox* fraFrom;
    QLabel* lblFrom;
    QLineEdit* txtFrom;
    DriveListBox* drvSelect;
    DirListBox* dirSelect;
    FileListBox* filSelect;
    QListWidget* lstCommands;
    QLineEdit* txtInCount;
    QLabel* lblInputFrom;
    QLineEdit* txtFromInput;
    QLineEdit* txtKInCount;
    QPushButton* btnSendInput;
    QLabel* Label3;
    QPlainTextEdit* txtResponseBox;
    QPushButton* btnClearResponse;
    QGroupBox* fraStatus;
    QListWidget* lstUtilityStatusBox;
    QPushButton* btnClearStatus;
    QPushButton* btnSend;
    QPushButton* btnCancel;
    QPushButton* btnReset;
    QPushButton* btnExit;
    QPushButton* btnSetup;
    QPushButton* cmdTest;
    QTimer tmrMain;

protected:
    void closeEvent(QCloseEvent* event) override;

    // The steps of Form_Load, for a build that loads in another order.
    // Shows the version, empties the file box and the port label, points the pickers at the
    // program folder.
    void prepareControls();
    // Clears the start-up settings, creates the setup window and sets the defaults.
    void setDefaults();
    // cfgDlall.txt, the local file unless SKIPLOC, the CONFIGURATION file, then the command line.
    void readConfiguration();
    // Fills lstCommands, hides it and selects Script mode.
    void loadCommandView();
    // The loading steps after prepareControls, each failure shown with its stage: the defaults,
    // the configuration, the command view, the setup window, `configurePorts`, then the window
    // is shown. False when a step failed.
    bool loadForm(const std::function<void()>& configurePorts);
    // The checks before a send: `from` holds something (else `emptyLine` is shown), a port is
    // chosen and no other work runs.
    bool readyToSend(const QLineEdit& from, const char* emptyLine);
    // btnSendInput_Click's frame: the checks, a fresh receive state, then `send` with the input
    // box's bytes; a trapped error is shown in a message box.
    void sendInput(const std::function<void(const std::string&)>& send);
    // The automatic runs: pre-file, file, post-file, then the end of the program. A file that
    // leaves Abort set skips the runs after it; with no file named, a status record tells so.
    void runAutomaticMode();
    // The setup window, created when missing.
    frmSetup& setup();
    // Makes the setup window; a build with a setup window of its own makes that one.
    virtual std::unique_ptr<frmSetup> makeSetupWindow();
    // The view of a mode: the command list and count box shown or hidden, the port label's width.
    virtual void showModeView(bool functionMode);

private:
    void buildControls();
    void LoadCommandList();
    // Puts `fileName` into txtFrom and presses Send, with DeleteAfterRun forced to "False" for
    // this run unless `mayDelete`.
    void runFile(const std::string& fileName, bool mayDelete);
    // Points the pickers at `folder` with `pattern` (the mode buttons with a folder).
    void showFolder(const std::string& folder, const std::string& pattern);
    // Gives the port label its mode's width, or more when its caption needs more to show whole.
    void fitPortLabel();

    ProgramVersion version_;
    std::string commandLine_;
    std::function<void(int)> endProcess_;
    StatusListView statusList_;
    std::unique_ptr<frmSetup> setup_;
    // The port label's width in the mode shown, in pixels.
    int portWidth_ = 0;
};
