#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include "console/command_list.h"
#include "console/control_family.h"
#include "console/printer_file.h"
#include "console/printer_panel_layout.h"
#include "console/status_widgets.h"
#include "imaging/ui/console_picture.h"
#include "script/script_windows.h"
#include "widgets/status_list_view.h"

class DirectoryList;
class DriveList;
class FileList;
class PictureBox;
class MainFormConsole;
class frmKW;
class frmKWAsianFont;
struct KwPageServices;
class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class ResponseView;

// A view of the console: a frame that is shown at left 1440 (twips) and hidden by moving it off
// the window to left -6000. Window code tells the views apart by that position; a frame at any
// other position counts as shown (a caller may park the active frame off the window).
class ViewFrame : public QGroupBox {
public:
    static constexpr int kShownLeft = 1440;
    static constexpr int kHiddenLeft = -6000;

    ViewFrame(const QString& title, QWidget* parent);

    void setLeft(int twips);
    bool shown() const { return left_ != kHiddenLeft; }

private:
    int left_ = kShownLeft;
};

// The console window of the printer utility: the printer panel, the port list, the command,
// script and demo views, the status list, the response box and the buttons that send, cancel and
// reset. Its controls carry the system's names and are reached by other windows through MainForm.
// Closing it (Exit) ends the program at once.
// Its picture Image1 shows a TIFF's first image when a script asks for it; the picture's frame
// comes into sight over the views while the picture is shown, and Clear Status takes it away.
class frmMain : public QWidget, public ScriptWindows, public ConsolePicture {
public:
    // `endProcess` ends the program with the exit code it is given.
    explicit frmMain(std::function<void(int)> endProcess);
    ~frmMain() override;

    // The selected port: the place of the selected line of lstPorts plus one; 0 when none. The
    // one definition that the console, the scripts (PortListIndex), the KW pages and the
    // read-out all use; the list's current row does not count unless it is selected.
    int selectedPort() const;

    // The console's send, from the controls as they stand.
    void Send();
    // The same, for other windows: they set the controls (txtFile, cboCommand, txtInCount, the
    // position of fraCommands) first.
    void AccessToSendCmd();
    // Shows the script view and sends the file named in txtFile.
    void AutoToSendCmd();
    // Opens the configuration read-out with a definition file and the file its QZFILE names,
    // for the selected port and printer.
    void PrintConfig(const std::string& definitionFile, const std::string& qzFile);
    // Fills lstPorts again from the port table, keeping the selected line.
    void UpdatePortDisp();
    // With bSec set: giSecChannel = the port number of the first TCP server line.
    void GetSetIndex(bool bSec, int16_t& giSecChannel);
    // Ends the program with exit code 0.
    void Form_Unload();

    // The KW page and the KW Asian-font page, loaded on first use (not shown). The console line
    // writer loads them the same way.
    frmKW& KwPage();
    frmKWAsianFont& KwAsPage();

    // What scripts ask of the window: the port list's selection (selectedPort() - 1; selecting
    // a line makes it the current row as well) and the beep.
    int PortListIndex() override;
    void SetPortListIndex(int index) override;
    void Beep() override;

    // What the image tools ask of the window: Image1 loaded and brought into sight.
    void ShowPicture(const std::string& blankBitmap, const std::string& bitmap) override;

    // Event handlers, as the controls call them.
    void btnSend_Click();
    void btnCancel_Click();
    void btnReset_Click();
    void btnPollDev_Click();
    void btnSendCmd_Click();
    void btnClearInput_Click();
    void btnClearStatus_Click();
    // Shows the port setup window modally, the engine and the link watchdog held meanwhile, and
    // then lists the port table again with its first line selected. While any port has work
    // under way or its link is being recovered, the window does not open ("Port  n is active").
    void btnSetup_Click();
    void btnClearResponse_Click();
    void Command14_Click();
    void Command1_Click();
    void btnExit_Click();
    void lstPorts_DblClick();
    void cboCommand_Click(int index);
    void drvSelect_Change();
    void DirSelect_Change();
    void filSelect_Click();
    void filSelect_DblClick();
    void Image1_DblClick();
    void lstCmds_Click();
    void lstCmds_DblClick();
    void btnPrntConfig_Click();
    void btnMaintenance_Click();
    void btnMain_Click(int index);
    void btnSub_Click(int index);
    void btnFcns_Click(int index);

    // The printer panel: rebuilds it from a printers file (a relative name is taken from the
    // program folder); selects a printer (its first sub-function is performed at once); performs
    // a sub-function: a folder opens the script view on its files, a typed ini file the command
    // view, the demo view or another printers file.
    void LoadPrinters(const std::string& file);
    void ProcessMain(int index);
    void ProcessSubFcn(int index);
    // The command view's list, from a command-list file.
    void DisplayConfigurationList(const std::string& file);
    // The demo view's headings and keys, from a demo file.
    void ReceiptDemo(const std::string& file);

    // Controls.
    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblTimeIs;
    QGroupBox* FraPort;
    QListWidget* lstPorts;
    QGroupBox* fraExecute;
    QPushButton* btnSend;
    QPushButton* btnCancel;
    QPushButton* btnReset;
    QPushButton* btnClearStatus;
    QPushButton* btnSetup;
    QPushButton* btnPollDev;
    QGroupBox* fraStatus;
    QListWidget* lstStatus;
    QLabel* lblResponse;
    ResponseView* txtResponse;
    QPushButton* btnClearResponse;
    QLabel* lblInput;
    QLineEdit* txtInput;
    QPushButton* btnSendCmd;
    QPushButton* btnClearInput;
    QLabel* lblReadTrace;
    QPushButton* Command14;
    QPushButton* Command1;
    ViewFrame* fraCommands;
    QLabel* lblCommand;
    QComboBox* cboCommand;
    QLineEdit* txtInCount;
    QListWidget* lstCmds;
    QPushButton* btnPrntConfig;
    QPushButton* btnMaintenance;
    QLabel* lblCfgMsg;
    ViewFrame* fraScript;
    DriveList* drvSelect;
    DirectoryList* DirSelect;
    FileList* filSelect;
    QLabel* lblFileName;
    QLineEdit* txtFile;
    ViewFrame* fraFunction;
    ControlFamily<QLabel> lblHding;
    ControlFamily<QPushButton> btnFcns;
    QFrame* PicPrntrs;
    ControlFamily<QPushButton> btnMain;
    ControlFamily<QPushButton> btnSub;
    ControlFamily<QLabel> lblSub;
    QPushButton* btnExit;
    ViewFrame* fraImage;
    PictureBox* Image1;

    // The response counts of the command history, one per item of cboCommand.
    std::vector<int32_t> HistoryCounts;
    // The records of lstCmds, item i at place i.
    std::vector<CommandRecord> CommandTable;
    // The script of each demo key, key i at place i.
    std::vector<std::string> DemoScripts;

    // The printer panel: its printers and sub-functions, the sub-function last performed (-1
    // before the first) and the caption of the printer last selected.
    PrinterPanelFile Panel;
    int SelectedEntry = -1;
    std::string SelectedPrinterName;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void fillPortList();
    KwPageServices kwPageServices();
    void buildPrinterPanel();
    void buildDemoFrame();
    void buildCommandFrame();
    void installProcedures();
    void hideViews();
    void showScriptView(const PrinterEntry& entry);
    void performTypedIni(const PrinterEntry& entry);
    void loadPrintersFile(const std::string& file);
    PrinterPanelMetrics panelMetrics() const;
    void loadPicture(int entry, const std::string& file);
    void storeBrowsePath(const QString& path);

    std::function<void(int)> endProcess_;
    std::unique_ptr<StatusListView> statusList_;
    std::unique_ptr<ResponseTextBox> responseBox_;
    std::unique_ptr<MainFormConsole> kwConsole_;
    std::unique_ptr<frmKW> kwForm_;
    std::unique_ptr<frmKWAsianFont> kwAsForm_;
    // Button pictures by sub-function, as the last printers file loaded them.
    std::map<int, QPixmap> pictures_;
    // The printers files being loaded by sub-functions that load printers files; a file that would
    // load itself again through the first sub-function of its first printer is refused.
    std::vector<std::string> printersFilesLoading_;
};
