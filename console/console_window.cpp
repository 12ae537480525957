/*
 * Builds the console window's controls at fixed pixel places, connects each control's signal to
 * its handler, and registers the status list, response box, procedures and KW-page makers in the
 * shared console tables. The destructor takes those registrations back. The command, script, demo
 * and image views share one rectangle; ViewFrame::setLeft decides which of them is in sight, and
 * Send reads that back through shown(). Every port action goes through selectedPort(), which is
 * one-based and 0 when no line is selected. A sent command that is new to the history is added to
 * cboCommand, and its response count goes to HistoryCounts at the same index.
 */
#include "console/console_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <string>

#include "console/console_procedures.h"
#include "console/console_send.h"
#include "console/file_lists.h"
#include "console/kw_asian_font_window.h"
#include "console/kw_printer_file.h"
#include "console/kw_window.h"
#include "console/main_form_console.h"
#include "console/path_text.h"
#include "console/response_view.h"
#include "console/startup_window.h"
#include "console/twips.h"
#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "imaging/tiff_lines.h"
#include "imaging/tiff_state.h"
#include "imaging/ui/picture_box.h"
#include "platform/paths.h"
#include "platform/profile_ini.h"
#include "platform/qt/latin1_text.h"
#include "platform/text_util.h"
#include "portmgr/port_line.h"
#include "portmgr/port_manager.h"
#include "portmgr/port_switching.h"
#include "portmgr/port_table.h"
#include "portmgr/ui/setup_window.h"
#include "script/engine_pass.h"
#include "script/response_box.h"
#include "script/trapped_line.h"
#include "widgets/placed_controls.h"

ViewFrame::ViewFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

// left_ keeps the value in twips, so shown() compares it with the exact constants rather than with
// a pixel position rounded by the division. Only x changes; the frame's top and size stay as
// setGeometry gave them.
void ViewFrame::setLeft(int twips) {
    left_ = twips;
    move(twips / kTwipsPerPixel, y());
    // A frame moved off the window's left edge is out of sight whatever its width; a frame
    // brought in comes in front of any other at its place.
    setVisible(twips >= 0);
    if (twips >= 0)
        raise();
}

frmMain::frmMain(std::function<void(int)> endProcess) : endProcess_(std::move(endProcess)) {
    setWindowTitle(QStringLiteral("Image "));
    setFixedSize(900, 600);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    buildPrinterPanel();

    lblTitle = label(this, "Printer Utility", 96, 6, 300, 30);
    QFont titleFont = lblTitle->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblVersion = label(this, "Version", 420, 12, 150, 20);
    lblTimeIs = label(this, "Time", 590, 12, 120, 20);

    // fraCommands, fraScript and fraImage get the same rectangle. Until Form_Load calls setLeft,
    // left_ still holds its default kShownLeft, so shown() is true for each of them.
    fraCommands = new ViewFrame(QStringLiteral("Configuration Command Selection"), this);
    fraCommands->setGeometry(96, 44, 420, 250);
    lblCommand = label(fraCommands, "Cmd:", 12, 28, 40, 24);
    cboCommand = place<QComboBox>(fraCommands, 56, 28, 260, 24);
    // The box is editable, but NoInsert keeps Enter from adding the typed text. Send adds an item
    // only after a command has gone out, together with its count in HistoryCounts, so the two stay
    // index for index.
    cboCommand->setEditable(true);
    cboCommand->setInsertPolicy(QComboBox::NoInsert);
    cboCommand->setFont(fixed);
    txtInCount = place<QLineEdit>(fraCommands, 324, 28, 80, 24);
    txtInCount->setToolTip(QStringLiteral("Response count: bytes to read back"));
    buildCommandFrame();

    fraScript = new ViewFrame(QStringLiteral("Script Selection"), this);
    fraScript->setGeometry(96, 44, 420, 250);
    drvSelect = place<DriveList>(fraScript, 12, 24, 190, 24);
    DirSelect = place<DirectoryList>(fraScript, 12, 52, 190, 152);
    filSelect = place<FileList>(fraScript, 210, 24, 198, 180);
    lblFileName = label(fraScript, "File Name:", 12, 212, 70, 24);
    txtFile = place<QLineEdit>(fraScript, 84, 212, 324, 24);

    buildDemoFrame();

    FraPort = frame(this, "Port Selection", 530, 44, 360, 130);
    lstPorts = place<QListWidget>(FraPort, 10, 24, 340, 96);
    lstPorts->setSelectionMode(QAbstractItemView::SingleSelection);

    fraExecute = frame(this, "Execute", 530, 180, 360, 114);
    btnSend = button(fraExecute, "Send", 10, 26, 110, 32);
    btnCancel = button(fraExecute, "Cancel", 125, 26, 110, 32);
    btnReset = button(fraExecute, "Reset Printer", 240, 26, 110, 32);
    btnClearStatus = button(fraExecute, "Clear Status", 10, 70, 110, 32);
    btnSetup = button(fraExecute, "Setup", 125, 70, 110, 32);
    btnPollDev = button(fraExecute, "Poll Device", 240, 70, 110, 32);

    fraStatus = frame(this, "Status", 96, 302, 420, 288);
    lstStatus = place<QListWidget>(fraStatus, 10, 24, 400, 254);

    lblResponse = label(this, "Response:", 530, 304, 100, 20);
    btnClearResponse = button(this, "Clear", 820, 300, 70, 26);
    txtResponse = place<ResponseView>(this, 530, 330, 360, 180);
    txtResponse->setFont(fixed);

    lblInput = label(this, "Input (Direct):", 530, 556, 84, 28);
    txtInput = place<QLineEdit>(this, 614, 556, 90, 28);
    btnSendCmd = button(this, "Send", 706, 556, 44, 28);
    btnClearInput = button(this, "Clear", 752, 556, 44, 28);

    lblReadTrace = label(this, "Read trace:", 530, 520, 80, 26);
    Command14 = button(this, "On", 612, 518, 60, 28);
    Command1 = button(this, "Off", 676, 518, 60, 28);
    btnExit = button(this, "Exit", 800, 556, 90, 32);

    fraImage = new ViewFrame(QStringLiteral("Image"), this);
    fraImage->setGeometry(96, 44, 420, 250);
    fraImage->setAutoFillBackground(true);  // it lies over the views
    // The image view stays out of sight until ShowPicture brings it in; btnClearStatus_Click takes
    // it away again.
    fraImage->setLeft(ViewFrame::kHiddenLeft);
    Image1 = place<PictureBox>(fraImage, 10, 24, 400, 216);
    Image1->setKeepAspectRatio(true);
    Image1->hide();
    Image1->onDoubleClick = [this] { Image1_DblClick(); };

    connect(btnSend, &QPushButton::clicked, [this] { btnSend_Click(); });
    connect(btnCancel, &QPushButton::clicked, [this] { btnCancel_Click(); });
    connect(btnReset, &QPushButton::clicked, [this] { btnReset_Click(); });
    connect(btnPollDev, &QPushButton::clicked, [this] { btnPollDev_Click(); });
    connect(btnSendCmd, &QPushButton::clicked, [this] { btnSendCmd_Click(); });
    connect(btnClearInput, &QPushButton::clicked, [this] { btnClearInput_Click(); });
    connect(btnClearStatus, &QPushButton::clicked, [this] { btnClearStatus_Click(); });
    connect(btnSetup, &QPushButton::clicked, [this] { btnSetup_Click(); });
    connect(btnClearResponse, &QPushButton::clicked, [this] { btnClearResponse_Click(); });
    connect(Command14, &QPushButton::clicked, [this] { Command14_Click(); });
    connect(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
    connect(btnExit, &QPushButton::clicked, [this] { btnExit_Click(); });
    connect(lstPorts, &QListWidget::itemDoubleClicked, [this] { lstPorts_DblClick(); });
    // activated passes the index of the picked item, which cboCommand_Click uses to look up that
    // item's response count.
    connect(cboCommand, &QComboBox::activated, [this](int index) { cboCommand_Click(index); });
    // The filter goes on the combo box and on its line edit, because an editable combo box passes
    // its focus to the line edit. eventFilter must see FocusIn on either one.
    cboCommand->installEventFilter(this);
    cboCommand->lineEdit()->installEventFilter(this);
    connect(drvSelect, &QComboBox::activated, [this] { drvSelect_Change(); });
    DirSelect->onChange = [this] { DirSelect_Change(); };
    connect(filSelect, &QListWidget::itemClicked, [this] { filSelect_Click(); });
    connect(filSelect, &QListWidget::itemDoubleClicked, [this] { filSelect_DblClick(); });

    // The console tables point at objects this window owns, and the destructor clears those
    // pointers before the members are destroyed.
    statusList_ = std::make_unique<StatusListView>(*lstStatus);
    responseBox_ = std::make_unique<ResponseTextBox>(*txtResponse);
    consoleOutputs().lstStatus = statusList_.get();
    setResponseBox(responseBox_.get());
    installProcedures();
    kwConsole_ = std::make_unique<MainFormConsole>(*this);
    // The KW pages are not built here; these makers build each page on first use through KwPage()
    // and KwAsPage().
    consoleOutputs().createKwForm = [this]() -> KwLinePage* { return &KwPage(); };
    consoleOutputs().createKwAsForm = [this]() -> KwLinePage* { return &KwAsPage(); };

    // Runs last, when every control exists and the registrations are in place.
    Form_Load();
}

// The output and response-box entries are cleared only while they still point at this window's own
// objects, so an entry set by another owner is left alone. The procedures and the KW makers are
// cleared in every case. All of this runs before the unique_ptr members are destroyed.
frmMain::~frmMain() {
    ConsoleOutputs& outputs = consoleOutputs();
    if (outputs.lstStatus == statusList_.get())
        outputs.lstStatus = nullptr;
    outputs.createKwForm = nullptr;
    outputs.createKwAsForm = nullptr;
    if (outputs.KwForm == kwForm_.get())
        outputs.KwForm = nullptr;
    if (outputs.KwAsForm == kwAsForm_.get())
        outputs.KwAsForm = nullptr;
    if (responseBox() == responseBox_.get())
        setResponseBox(nullptr);
    ConsoleProcedures& procedures = consoleProcedures();
    procedures.LoadPrinters = nullptr;
    procedures.PrintConfig = nullptr;
    procedures.AccessToSendCmd = nullptr;
}

void frmMain::Form_Load() {
    // A relative name, so LoadPrinters takes it from the program folder.
    LoadPrinters("\\SUPrinters.ini");
    // At start only the command view is in sight; the script and demo views are parked off the
    // window.
    fraScript->setLeft(ViewFrame::kHiddenLeft);
    fraCommands->setLeft(ViewFrame::kShownLeft);
    fraFunction->setLeft(ViewFrame::kHiddenLeft);
    // The Maintenance button appears only when some window has installed ShowCommandListEditor.
    btnMaintenance->setVisible(static_cast<bool>(consoleProcedures().ShowCommandListEditor));
    // The file lists start in the program folder; a folder sub-function performed next moves them.
    const QString folder = pathText(platform::Paths::programFolder());
    drvSelect->reload(folder);
    DirSelect->setPath(folder);
    filSelect->setPath(DirSelect->path());
    // Selecting the first printer performs its first sub-function at once, which may switch views
    // or move the file lists set just above.
    ProcessMain(0);
    fillPortList();
    // The direct-input controls and Poll Device start hidden.
    for (QWidget* hidden : {static_cast<QWidget*>(txtInput), static_cast<QWidget*>(lblInput),
                            static_cast<QWidget*>(btnClearInput), static_cast<QWidget*>(btnSendCmd),
                            static_cast<QWidget*>(btnPollDev)})
        hidden->hide();
    if (lstPorts->count() > 0)
        lstPorts->setCurrentRow(0);
    lblVersion->setText(QStringLiteral("Version  %1.%2.%3")
                            .arg(PELCOR_VERSION_MAJOR)
                            .arg(PELCOR_VERSION_MINOR)
                            .arg(PELCOR_VERSION_REVISION));
}

// Runs on every activation and every show, so both modes are reset first and set again from the
// ini file each time.
void frmMain::Form_Activate() {
    try {
        KwMode = false;
        KwAsMode = false;
        const platform::ProfileIni ini(SuPrintersPath());
        const std::string kw = ini.getString("KWTYPE", "KW", "NONE");
        // Returns only when the value is exactly "NONE", since a length under 5 that starts with
        // "NONE" leaves no other case. A value such as "NONEX", or any unknown type, goes on,
        // matches neither branch and leaves both modes false.
        if (kw.size() < 5 && kw.substr(0, 4) == "NONE")
            return;
        // Upper-cased, so "kwload" and "KWLoad" both select the KW page.
        const std::string type = platform::upperAscii(kw);
        if (type == "KWLOAD") {
            KwPage().show();
            KwMode = true;
        } else if (type == "KWASLOAD") {
            KwAsPage().show();
            KwAsMode = true;
        }
    } catch (...) {
        DisplayLine(trappedLine("frmMain, FormActivate Error: ", ": "));
    }
}

// Reached from closeEvent, so Exit (close()) and the window's own close both end the program with
// code 0.
void frmMain::Form_Unload() { endProcess_(0); }

KwPageServices frmMain::kwPageServices() {
    KwPageServices services;
    services.console = kwConsole_.get();
    // Without a startup window the services carry no command line.
    if (StartupForm)
        services.commandLine = StartupForm->commandLine();
    services.endProcess = endProcess_;
    // The engine is held while the modal box is open, as in btnSetup_Click.
    services.messageBox = [](const std::string& text) {
        const EngineHold hold;
        QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(),
                                 latin1(text));
    };
    return services;
}

frmKW& frmMain::KwPage() {
    // Built and registered once; later calls return the same page, and the destructor removes the
    // registration.
    if (!kwForm_) {
        kwForm_ = std::make_unique<frmKW>(kwPageServices());
        consoleOutputs().KwForm = kwForm_.get();
    }
    return *kwForm_;
}

frmKWAsianFont& frmMain::KwAsPage() {
    if (!kwAsForm_) {
        kwAsForm_ = std::make_unique<frmKWAsianFont>(kwPageServices());
        consoleOutputs().KwAsForm = kwAsForm_.get();
    }
    return *kwAsForm_;
}

// -1 when no line is selected.
int frmMain::PortListIndex() { return selectedPort() - 1; }

void frmMain::SetPortListIndex(int index) {
    lstPorts->setCurrentRow(index);
    // setCurrentRow(-1) alone may leave a line selected, and selectedPort() reads the selection,
    // not the current row. Clearing the selection makes it report 0.
    if (index < 0)
        lstPorts->clearSelection();
}

void frmMain::Beep() { QApplication::beep(); }

void frmMain::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

bool frmMain::event(QEvent* event) {
    // Showing the console counts as activating it: on a display without a window manager no
    // window is ever activated, and the KW pages must still come up at start-up.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        Form_Activate();
    return QWidget::event(event);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // Typing into or picking from the command box puts the next command into the history.
    if (event->type() == QEvent::FocusIn &&
        (watched == cboCommand || watched == cboCommand->lineEdit()))
        CmdFromHistory = true;
    return QWidget::eventFilter(watched, event);
}

int frmMain::selectedPort() const {
    // The selected line, wherever the keyboard's current row is.
    const QList<QListWidgetItem*> selected = lstPorts->selectedItems();
    return selected.isEmpty() ? 0 : lstPorts->row(selected.first()) + 1;
}

void frmMain::fillPortList() {
    lstPorts->clear();
    // Bounded by both NumPorts and the table size, so list row r always shows port r + 1.
    for (int port = 1; port <= NumPorts && port <= PortCfg.size(); ++port)
        lstPorts->addItem(latin1(PortCfg(port)));
}

void frmMain::UpdatePortDisp() {
    try {
        // The row is read before the list is cleared. If the refilled list is now too short,
        // nothing stays selected: with row 4 selected and 3 lines left, the index is -1. When
        // nothing was selected the row is already -1, and that passes through as-is.
        const int row = PortListIndex();
        fillPortList();
        SetPortListIndex(row < lstPorts->count() ? row : -1);
    } catch (...) {
        // A redraw that fails leaves the list as it is.
    }
}

// giSecChannel is left unchanged when bSec is false, when there are no ports, and when no line is
// a server line.
void frmMain::GetSetIndex(bool bSec, int16_t& giSecChannel) {
    if (!bSec)
        return;
    try {
        if (NumPorts == 0) {
            DisplayLine("No active Ports");
            return;
        }
        // The first server line wins; a server on row 1 gives channel 2.
        for (int row = 0; row < NumPorts && row < lstPorts->count(); ++row) {
            if (portKind(latin1Bytes(lstPorts->item(row)->text())) == PortKind::Server) {
                giSecChannel = static_cast<int16_t>(row + 1);
                return;
            }
        }
        DisplayLine("No defined TCP Port");
    } catch (...) {
        DisplayLine(trappedLine("frmMain, GetSetIndex Error: ", " "));
    }
}

void frmMain::Send() {
    SendInputs inputs;
    inputs.port = selectedPort();
    inputs.commandFrameActive = fraCommands->shown();
    inputs.scriptFrameShown = fraScript->shown();
    inputs.command = latin1Bytes(cboCommand->currentText());
    inputs.countText = latin1Bytes(txtInCount->text());
    inputs.fileName = pathBytes(txtFile->text());
    const std::optional<SentCommand> sent = ::Send(inputs);
    // History is recorded only when a command actually went out and the user had focused or picked
    // the command box since the last send.
    if (!sent || !CmdFromHistory)
        return;
    const QString shown = cboCommand->currentText();
    // The match is exact and case-sensitive, so text differing only in case is added as a new
    // item.
    if (cboCommand->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        cboCommand->addItem(latin1(sent->command));
        // Adding the first item to an empty combo box makes it current and replaces the edit text,
        // so the shown text is put back.
        cboCommand->setEditText(shown);
        // Resizing to the item count keeps the earlier counts; entries that were missing are
        // filled with 0, and the new item's count goes in the last place.
        HistoryCounts.resize(static_cast<size_t>(cboCommand->count()));
        HistoryCounts.back() = sent->count;
    }
    // Cleared even when the text was already in the list, so the next send is recorded only after
    // the box is used again.
    CmdFromHistory = false;
}

void frmMain::AccessToSendCmd() { Send(); }

void frmMain::AutoToSendCmd() {
    // All three views are hidden first, so Send sees the script view shown and the command view
    // not active, whichever view was in sight before.
    fraScript->setLeft(ViewFrame::kHiddenLeft);
    fraCommands->setLeft(ViewFrame::kHiddenLeft);
    fraFunction->setLeft(ViewFrame::kHiddenLeft);
    fraScript->setLeft(ViewFrame::kShownLeft);
    Send();
}

void frmMain::btnSend_Click() {
    Send();
    btnSend->setFocus();
}

void frmMain::btnCancel_Click() { CancelAllPorts(); }

void frmMain::btnReset_Click() { ResetSelectedPrinter(selectedPort()); }

void frmMain::btnPollDev_Click() { PollSelectedDevice(selectedPort()); }

void frmMain::btnSendCmd_Click() { SendDirectInput(selectedPort(), latin1Bytes(txtInput->text())); }

void frmMain::btnClearInput_Click() { txtInput->clear(); }

// Clearing the status list also removes the picture and its frame.
void frmMain::btnClearStatus_Click() {
    lstStatus->clear();
    Image1->hide();
    fraImage->setLeft(ViewFrame::kHiddenLeft);
}

void frmMain::btnSetup_Click() {
    try {
        // The setup window closes, deletes and makes port objects at their positions: it opens
        // only while no port has work under way and no link is being recovered, and neither the
        // engine nor the watchdog acts while it is open.
        LinkWatchdog* watchdog = StartupForm ? &StartupForm->linkWatchdog() : nullptr;
        // Checks every port number up to kMaxPorts, not just those listed in lstPorts.
        for (int port = 1; port <= kMaxPorts; ++port) {
            if (portWork(port).hasWork() || (watchdog && watchdog->RecoveryUnderWay(port))) {
                DisplayLine("Port " + displayNumber(port) + " is active");
                return;
            }
        }
        {
            const EngineHold hold;
            const LinkWatchdogHold watchdogHold(watchdog);
            frmSetup setup(this);
            setup.exec();
        }
        // The previous selection is not kept; the setup window may have changed every line.
        fillPortList();
        if (lstPorts->count() > 0)
            lstPorts->setCurrentRow(0);
    } catch (...) {
        // The port list stays as it was.
    }
}

// With no port selected, only the box is cleared; otherwise the selected port's stored received
// text is cleared as well.
void frmMain::btnClearResponse_Click() {
    txtResponse->setResponse(std::string());
    const int port = selectedPort();
    if (isPortNumber(port))
        portRecord(port).RecvText.clear();
}

// Turns the read trace on; Command1_Click turns it off.
void frmMain::Command14_Click() { ReadTraceOn = true; }

void frmMain::Command1_Click() { ReadTraceOn = false; }

void frmMain::btnExit_Click() { close(); }

// Double-clicking a line toggles its port: an off line is opened and marked on, an on line is
// closed and marked off. A failure shows PortErrText and leaves the line's state unchanged.
void frmMain::lstPorts_DblClick() {
    try {
        const int port = selectedPort();
        if (port == 0)
            return;
        const std::string line = latin1Bytes(lstPorts->item(port - 1)->text());
        if (!lineIsOn(line)) {
            if (OpenPort(line, port))
                OffToOn(port);
            else
                DisplayLine(PortErrText);
        } else {
            if (ClosePort(line, port))
                OnToOff(port);
            else
                DisplayLine(PortErrText);
        }
    } catch (...) {
        DisplayLine(trappedLine("frmMain, lstPortsDBLClick: ", " "));
    }
}

void frmMain::cboCommand_Click(int index) {
    // A picked index without a stored count leaves txtInCount as it is, but the command is still
    // marked for the history.
    if (index >= 0 && static_cast<size_t>(index) < HistoryCounts.size())
        txtInCount->setText(QString::number(HistoryCounts[static_cast<size_t>(index)]));
    CmdFromHistory = true;
}

void frmMain::drvSelect_Change() {
    // Changing the drive moves the folder list and then the file list, and the new folder is
    // stored.
    DirSelect->setPath(drvSelect->drive());
    filSelect->setPath(DirSelect->path());
    storeBrowsePath(filSelect->path());
}

void frmMain::DirSelect_Change() {
    filSelect->setPath(DirSelect->path());
    storeBrowsePath(filSelect->path());
}

void frmMain::filSelect_Click() {
    const QString name = filSelect->fileName();
    if (name.isEmpty()) {
        DisplayLine("Invalid File Selection");
        return;
    }
    QString path = filSelect->path();
    // Exactly one '/' joins the two parts: "/data" and "a.txt" give "/data/a.txt", while "/" and
    // "a.txt" give "/a.txt".
    if (!path.endsWith(QLatin1Char('/')) && !name.startsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    txtFile->setText(path + name);
    storeBrowsePath(filSelect->path());
    btnSend->setFocus();
}

void frmMain::filSelect_DblClick() {
    // The first click of the double-click has already run filSelect_Click, which fills txtFile
    // with the file that Send then uses.
    Send();
    btnSend->setFocus();
}

void frmMain::ShowPicture(const std::string& blankBitmap, const std::string& bitmap) {
    // The blank bitmap is loaded before the requested one, and the frame is brought in front only
    // after Image1 is shown.
    Image1->LoadPicture(blankBitmap);
    Image1->LoadPicture(bitmap);
    Image1->show();
    fraImage->setLeft(ViewFrame::kShownLeft);
}

void frmMain::Image1_DblClick() {
    try {
        const int port = selectedPort();
        // Shows the selected port's thumbnail file; with no port selected nothing happens.
        if (port != 0 && !ShowTNailFile(port))
            DisplayLine(TiffErrText);
    } catch (...) {
        DisplayLine(trappedLine("frmMain, Image DBClick Error", ": "));
    }
}
