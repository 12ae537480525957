/*
 * Builds the download tool's main window and provides the services the core asks of it through
 * DownloadMainWindow. The constructor creates the status list widget before the other controls,
 * builds and lays out the controls, connects the buttons, mode options, lists and port label to
 * their handlers, hooks up the timer and registers the window in MainForm. The setup window is
 * made on first use by setup(), through the virtual makeSetupWindow. The port label's width
 * follows portWidth_ and the caption it shows, through fitPortLabel.
 */
#include "dltool/ui/main_window.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "dltool/dl_globals.h"
#include "dltool/ui/file_pickers.h"
#include "dltool/ui/named_controls.h"
#include "dltool/ui/setup_window.h"
#include "platform/qt/latin1_text.h"

namespace {

// The pointer code the core passes for the busy cursor; SetMousePointer gives any other code the
// normal cursor.
constexpr int kHourglass = 11;

// These helpers give each control its object name, which is how DisableButton finds a button
// later.
QPushButton* button(const char* name, const char* caption) {
    return named<QPushButton>(name, QString::fromLatin1(caption));
}

QRadioButton* option(const char* name, const char* caption) {
    return named<QRadioButton>(name, QString::fromLatin1(caption));
}

QGroupBox* frame(const char* name, const char* caption) {
    return named<QGroupBox>(name, QString::fromLatin1(caption));
}

// The width `label` needs to show its whole text. Its own size hint cannot tell: that is never
// below the label's current minimum width, so a label once widened would never narrow again.
int wholeTextWidth(const QLabel& label) {
    // A fresh label with the same text, font and frame has no minimum width set, so its hint is
    // just the width its text needs.
    QLabel probe(label.text());
    probe.setFont(label.font());
    probe.setFrameStyle(label.frameStyle());
    return probe.sizeHint().width();
}

} // namespace

void DoubleClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    if (onDoubleClick)
        onDoubleClick();
}

frmMain::frmMain(ProgramVersion version, std::string commandLine, std::function<void(int)> endProcess)
    : version_(version), commandLine_(std::move(commandLine)), endProcess_(std::move(endProcess)),
      statusList_(*(lstUtilityStatusBox = named<QListWidget>("lstUtilityStatus"))) {
    setWindowTitle(QStringLiteral("Main"));
    // The text is bytes and is shown through latin1, under the application's name.
    messageBox = [this](const std::string& text) {
        QMessageBox::information(this, QCoreApplication::applicationName(), latin1(text), QMessageBox::Ok);
    };
    buildControls();
    tmrMain.setObjectName(QStringLiteral("tmrMain"));
    QObject::connect(&tmrMain, &QTimer::timeout, [this] { tmrMain_Timer(); });
    // MainForm is set last, once every control exists for the core to reach.
    MainForm = this;
}

frmMain::~frmMain() {
    // The timer stops first so that no tick runs against a window being torn down. The setup
    // window, which holds this window, goes before MainForm is cleared.
    tmrMain.stop();
    setup_.reset();
    // MainForm is cleared only while it names this window, so a later main window stays
    // registered.
    if (MainForm == this)
        MainForm = nullptr;
}

void frmMain::buildControls() {
    lblTitle = label("lblTitle", " Download Utility");
    QFont titleFont = lblTitle->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblVersion = label("lblVersion", "");
    lblTimeIs = label("lblTimeIs", "");

    fraUtility = frame("fraUtility", "Utility ");
    optScript = option("optScript", "Script");
    optLogo = option("optLogo", "Logo");
    OptFunction = option("OptFunction", "Function");
    optDownLoad = option("optDownLoad", "Download");
    optFlash = option("optFlash", "Flash");
    optBoot = option("optBoot", "Boot");
    // The four modes form one group; Flash and Boot a second one that only matters in Download.
    auto* modes = new QButtonGroup(fraUtility);
    for (QRadioButton* mode : {optScript, optLogo, OptFunction, optDownLoad})
        modes->addButton(mode);
    // Without this second group, all six options would exclude one another, since they share the
    // frame as parent. Checking a mode would then clear Flash or Boot.
    auto* downloadKinds = new QButtonGroup(fraUtility);
    downloadKinds->addButton(optFlash);
    downloadKinds->addButton(optBoot);
    optScript->setChecked(true);
    optFlash->setChecked(true);
    auto* utilityLayout = new QGridLayout(fraUtility);
    utilityLayout->addWidget(optScript, 0, 0);
    utilityLayout->addWidget(optLogo, 1, 0);
    utilityLayout->addWidget(OptFunction, 2, 0);
    utilityLayout->addWidget(optDownLoad, 3, 0);
    // Flash and Boot sit beside Function and Download, in a second column.
    utilityLayout->addWidget(optFlash, 2, 1);
    utilityLayout->addWidget(optBoot, 3, 1);

    fraPort = frame("fraPort", "Port");
    lblTo = label("lblTo", "To Port");
    // The port label is a DoubleClickLabel so that lblPort_DblClick can be wired to it further
    // down.
    lblPort = named<DoubleClickLabel>("lblPort");
    lblPort->setFrameShape(QFrame::Panel);
    lblPort->setFrameShadow(QFrame::Sunken);
    auto* portLayout = new QHBoxLayout(fraPort);
    portLayout->addWidget(lblTo);
    portLayout->addWidget(lblPort);
    portLayout->addStretch();

    fraFrom = frame("fraFrom", "From Selection");
    lblFrom = label("lblFrom", "From:");
    txtFrom = named<QLineEdit>("txtFrom");
    drvSelect = named<DriveListBox>("drvSelect");
    dirSelect = named<DirListBox>("dirSelect");
    filSelect = named<FileListBox>("filSelect");
    lstCommands = named<QListWidget>("lstCommands");
    txtInCount = named<QLineEdit>("txtInCount");
    txtInCount->setMaximumWidth(60);
    auto* fromLine = new QHBoxLayout;
    fromLine->addWidget(lblFrom);
    fromLine->addWidget(txtFrom, 1);
    fromLine->addWidget(txtInCount);
    auto* fromLayout = new QGridLayout(fraFrom);
    fromLayout->addLayout(fromLine, 0, 0, 1, 2);
    fromLayout->addWidget(drvSelect, 1, 0);
    fromLayout->addWidget(dirSelect, 2, 0);
    // The command list lies over the file list while Function mode shows it.
    fromLayout->addWidget(filSelect, 1, 1, 2, 1);
    // Both lists fill the same cell; which one shows is left to the mode view.
    fromLayout->addWidget(lstCommands, 1, 1, 2, 1);

    lblInputFrom = label("lblInputFrom", "From (Keyed):");
    txtFromInput = named<QLineEdit>("txtFromInput");
    txtKInCount = named<QLineEdit>("txtKInCount", QStringLiteral("0"));
    txtKInCount->setMaximumWidth(60);
    btnSendInput = button("btnSendInput", "Send");

    Label3 = label("Label3", "Response");
    txtResponseBox = named<QPlainTextEdit>("txtResponse");
    // The box shows what was received; its text is kept by the core.
    txtResponseBox->setReadOnly(true);
    btnClearResponse = button("btnClearResponse", "Clear");

    fraStatus = frame("fraStatus", "Status");
    btnClearStatus = button("btnClearStatus", "ClearStatus");
    auto* statusLayout = new QVBoxLayout(fraStatus);
    statusLayout->addWidget(lstUtilityStatusBox);
    statusLayout->addWidget(btnClearStatus, 0, Qt::AlignRight);

    btnSend = button("btnSend", "Send");
    btnCancel = button("btnCancel", "Cancel");
    btnReset = button("btnReset", "Reset Printer");
    btnExit = button("btnExit", "Exit");
    btnSetup = button("btnSetup", "Setup");
    cmdTest = button("cmdTest", "Debug");

    auto* header = new QHBoxLayout;
    header->addWidget(lblTitle);
    header->addStretch();
    header->addWidget(lblVersion);
    header->addSpacing(20);
    header->addWidget(lblTimeIs);

    auto* left = new QVBoxLayout;
    left->addWidget(fraUtility);
    left->addWidget(fraPort);
    left->addStretch();

    auto* keyed = new QHBoxLayout;
    keyed->addWidget(lblInputFrom);
    keyed->addWidget(txtFromInput, 1);
    keyed->addWidget(txtKInCount);
    keyed->addWidget(btnSendInput);

    auto* response = new QHBoxLayout;
    response->addWidget(Label3);
    response->addWidget(txtResponseBox, 1);
    response->addWidget(btnClearResponse, 0, Qt::AlignTop);
    // The response box is kept to a few lines so the From Selection frame gets the height.
    txtResponseBox->setMaximumHeight(80);

    auto* middle = new QVBoxLayout;
    middle->addWidget(fraFrom, 1);
    middle->addLayout(keyed);
    middle->addLayout(response);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnSend, btnCancel, btnReset, btnSetup, cmdTest})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnExit);

    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(middle, 1);
    body->addLayout(buttons);

    auto* all = new QVBoxLayout(this);
    all->addLayout(header);
    // Spare height is shared 3 to 2 between the body and the Status frame.
    all->addLayout(body, 3);
    all->addWidget(fraStatus, 2);

    // The lambdas call through this, so a build that overrides a virtual handler gets its own
    // version run.
    QObject::connect(btnSend, &QPushButton::clicked, [this] { btnSend_Click(); });
    QObject::connect(btnSendInput, &QPushButton::clicked, [this] { btnSendInput_Click(); });
    QObject::connect(btnCancel, &QPushButton::clicked, [this] { btnCancel_Click(); });
    QObject::connect(btnReset, &QPushButton::clicked, [this] { btnReset_Click(); });
    QObject::connect(btnClearResponse, &QPushButton::clicked, [this] { btnClearResponse_Click(); });
    QObject::connect(btnClearStatus, &QPushButton::clicked, [this] { btnClearStatus_Click(); });
    QObject::connect(btnSetup, &QPushButton::clicked, [this] { btnSetup_Click(); });
    QObject::connect(cmdTest, &QPushButton::clicked, [this] { cmdTest_Click(); });
    QObject::connect(btnExit, &QPushButton::clicked, [this] { btnExit_Click(); });
    // The options use clicked, not toggled, so their handlers run for user clicks and explicit
    // calls, never when setChecked changes a button.
    QObject::connect(optScript, &QRadioButton::clicked, [this] { optScript_Click(); });
    QObject::connect(optLogo, &QRadioButton::clicked, [this] { optLogo_Click(); });
    QObject::connect(OptFunction, &QRadioButton::clicked, [this] { OptFunction_Click(); });
    QObject::connect(optDownLoad, &QRadioButton::clicked, [this] { optDownLoad_Click(); });
    QObject::connect(optFlash, &QRadioButton::clicked, [this] { optFlash_Click(); });
    QObject::connect(optBoot, &QRadioButton::clicked, [this] { optBoot_Click(); });
    QObject::connect(lstCommands, &QListWidget::itemClicked, [this] { lstCommands_Click(); });
    // The custom lists and the label report through their callbacks instead of signals.
    lblPort->onDoubleClick = [this] { lblPort_DblClick(); };
    drvSelect->onChange = [this] { drvSelect_Change(); };
    dirSelect->onChange = [this] { dirSelect_Change(); };
    filSelect->onClick = [this] { filSelect_Click(); };
}

void frmMain::closeEvent(QCloseEvent* event) {
    // The close is accepted before Form_Unload, which may end the program through endProcess_.
    event->accept();
    Form_Unload();
}

// Also before the window is first shown: it then opens minimized.
void frmMain::Minimize() { setWindowState(windowState() | Qt::WindowMinimized); }

// The button is looked up by object name among all descendants; a name that matches no button does
// nothing.
void frmMain::DisableButton(const std::string& controlName) {
    if (auto* control = findChild<QPushButton*>(QString::fromStdString(controlName)))
        control->setEnabled(false);
}

void frmMain::SetTxtResponse(const std::string& text) { txtResponseBox->setPlainText(latin1(text)); }

void frmMain::AppendTxtResponse(const std::string& text) {
    // Moving to the end first makes new text follow everything received, wherever the user left
    // the cursor.
    txtResponseBox->moveCursor(QTextCursor::End);
    txtResponseBox->insertPlainText(latin1(text));
}

void frmMain::UpdatePortDisp() {
    try {
        // The caption is the PortSetting text.
        SetPortCaption(PortSetting);
    } catch (...) {
        // The label shows what it showed before.
    }
}

void frmMain::InitializeTimerCount() {
    // The window shows no elapsed time, so there is no count to restart.
}

void frmMain::SetMousePointer(int pointer) {
    if (pointer == kHourglass)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void frmMain::MsgBox(const std::string& text) {
    if (messageBox)
        messageBox(text);
}

// The label's text is turned back into bytes, one per character.
std::string frmMain::PortCaption() const { return latin1Bytes(lblPort->text()); }

void frmMain::SetPortCaption(const std::string& caption) {
    lblPort->setText(latin1(caption));
    fitPortLabel();
}

// For example, a mode width of 120 with a caption needing 150 pixels gives 150. A shorter caption
// later gives 120 again, because wholeTextWidth ignores the label's current minimum.
void frmMain::fitPortLabel() { lblPort->setFixedWidth(std::max(portWidth_, wholeTextWidth(*lblPort))); }

frmSetup& frmMain::setup() {
    // The window is made on first use and then kept until Form_Unload or the destructor drops it.
    if (!setup_)
        setup_ = makeSetupWindow();
    return *setup_;
}

std::unique_ptr<frmSetup> frmMain::makeSetupWindow() { return std::make_unique<frmSetup>(*this); }
