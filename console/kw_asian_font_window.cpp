/*
 * Builds the Asian-font page from fixed-position Qt controls, wires each button to its handler and
 * hands every action to the console through services_. Font buttons run the script named by a
 * SuPrinters.ini key through the free RunFontScript, and USB buttons switch the printer or program
 * mode. Each result line reaches lstASStatus through pageLine and statusList_. Half a second after
 * loading, tmrAS runs the port start check once. Every way of closing the page goes through
 * closeEvent, which ends the program.
 */
#include "console/kw_asian_font_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "console/asian_font_actions.h"
#include "console/kw_printer_file.h"
#include "console/usb_mode_switch.h"
#include "platform/qt/latin1_text.h"
#include "widgets/placed_controls.h"
#include "widgets/status_list_view.h"

namespace {

// Interval of tmrAS in milliseconds; the timer fires once, because its handler stops it.
constexpr int kStartCheckMs = 500;

} // namespace

frmKWAsianFont::frmKWAsianFont(KwPageServices services) : services_(std::move(services)) {
    setWindowTitle(latin1("Asian Font Control"));
    setFixedSize(660, 560);

    const kwpage::Header header =
        kwpage::placeHeader(*this, "KW Asian Font Downloader", 400, 430, 210);
    lblASTitle = header.title;
    lblVersionAS = header.version;
    imgAS = header.logo;

    cmdASAllocation = place<QPushButton>(this, 20, 100, 220, 30, latin1("Allocate Memory for Fonts"));
    cmdASDLoadChinese = place<QPushButton>(this, 20, 138, 220, 30, latin1("Download Chinese"));
    cmdDLoadKanji = place<QPushButton>(this, 20, 176, 220, 30, latin1("Download Kanji"));
    cmdDLoadKorean = place<QPushButton>(this, 20, 214, 220, 30, latin1("Download Korean"));
    cmdASSamplePrint = place<QPushButton>(this, 20, 252, 220, 30, latin1("Print Sample/Diagnostics"));

    lblASProgram = place<QLabel>(this, 270, 100, 170, 20, latin1("Set Program USB Mode"));
    cmdASPrgNative = place<QPushButton>(this, 270, 124, 170, 30, latin1("Set Native Mode"));
    cmdASPrgPtrClass = place<QPushButton>(this, 270, 162, 170, 30, latin1("Set Printer Class"));
    lblASPtrMode = place<QLabel>(this, 460, 100, 170, 20, latin1("Set Printer USB Mode"));
    cmdASPtrNative = place<QPushButton>(this, 460, 124, 170, 30, latin1("Set Native Mode"));
    cmdASSetPtrPtrClass = place<QPushButton>(this, 460, 162, 170, 30, latin1("Set Printer Class"));
    Label1 = place<QLabel>(this, 270, 214, 360, 20, latin1("Label1"));

    lstASStatus = place<QListWidget>(this, 20, 296, 500, 252);
    cmdASClearStatus = place<QPushButton>(this, 536, 296, 104, 30, latin1("Clear Status"));
    cmdASExit = place<QPushButton>(this, 536, 518, 104, 30, latin1("Exit"));

    connect(cmdASAllocation, &QPushButton::clicked, [this] { cmdASAllocation_Click(); });
    connect(cmdASDLoadChinese, &QPushButton::clicked, [this] { cmdASDLoadChinese_Click(); });
    connect(cmdDLoadKanji, &QPushButton::clicked, [this] { cmdDLoadKanji_Click(); });
    connect(cmdDLoadKorean, &QPushButton::clicked, [this] { cmdDLoadKorean_Click(); });
    connect(cmdASSamplePrint, &QPushButton::clicked, [this] { cmdASSamplePrint_Click(); });
    connect(cmdASPrgNative, &QPushButton::clicked, [this] { cmdASPrgNative_Click(); });
    connect(cmdASPrgPtrClass, &QPushButton::clicked, [this] { cmdASPrgPtrClass_Click(); });
    connect(cmdASPtrNative, &QPushButton::clicked, [this] { cmdASPtrNative_Click(); });
    connect(cmdASSetPtrPtrClass, &QPushButton::clicked, [this] { cmdASSetPtrPtrClass_Click(); });
    connect(cmdASClearStatus, &QPushButton::clicked, [this] { cmdASClearStatus_Click(); });
    connect(cmdASExit, &QPushButton::clicked, [this] { cmdASExit_Click(); });
    tmrAS.setInterval(kStartCheckMs);
    connect(&tmrAS, &QTimer::timeout, [this] { tmrAS_Timer(); });

    // statusList_ must exist before Form_Load, which may already write lines into it through
    // pageLine.
    statusList_ = std::make_unique<StatusListView>(*lstASStatus);
    Form_Load();
}

frmKWAsianFont::~frmKWAsianFont() = default;

PageLine frmKWAsianFont::pageLine() {
    // The callback holds this, so it must not be kept beyond the page's life.
    return [this](const std::string& line) { DisplayASLine(line); };
}

void frmKWAsianFont::Form_Load() {
    // The timer starts before the settings are read, so even a load that fails and is caught still
    // gets its start check.
    tmrAS.start();
    // USBFRAME is read as on the KW page; this page has no frame for it to hide.
    kwpage::formLoad(
        *lblVersionAS,
        [this] { kwpage::applySettings(kKwAsPrinterSection, pageLine(), *imgAS, UsbPromptOn); },
        services_.messageBox);
}

void frmKWAsianFont::DisplayASLine(const std::string& line) {
    kwpage::addLine(*statusList_, line, services_.messageBox);
}

void frmKWAsianFont::tmrAS_Timer() {
    // Stopping first makes the check run only once; nothing here starts the timer again.
    tmrAS.stop();
    if (AsianFontPortStartCheck(*services_.console, pageLine()))
        cmdASExit->setFocus();
}

void frmKWAsianFont::RunFontScript(const char* key) {
    ::RunFontScript(*services_.console, key, pageLine());
}

void frmKWAsianFont::cmdASAllocation_Click() { RunFontScript(kAllocateKey); }

void frmKWAsianFont::cmdASDLoadChinese_Click() { RunFontScript(kChineseKey); }

void frmKWAsianFont::cmdDLoadKanji_Click() { RunFontScript(kKanjiKey); }

void frmKWAsianFont::cmdDLoadKorean_Click() { RunFontScript(kKoreanKey); }

void frmKWAsianFont::cmdASSamplePrint_Click() { RunFontScript(kDiagnosticKey); }

void frmKWAsianFont::cmdASClearStatus_Click() { lstASStatus->clear(); }

void frmKWAsianFont::cmdASExit_Click() { close(); }

void frmKWAsianFont::setPrinterUsbMode(bool native) {
    // UsbPromptOn is read at each click, so the value taken from the settings in Form_Load applies
    // to every switch.
    UsbSwitchPage page{*services_.console, pageLine(), services_.messageBox, UsbPromptOn};
    SetPrinterUsbMode(page, native ? UsbMode::Native : UsbMode::PrinterClass);
}

void frmKWAsianFont::cmdASPtrNative_Click() { setPrinterUsbMode(true); }

void frmKWAsianFont::cmdASSetPtrPtrClass_Click() { setPrinterUsbMode(false); }

void frmKWAsianFont::cmdASPrgNative_Click() {
    // The program's mode changes through the console alone, with no page line or prompt.
    SetProgramUsbMode(*services_.console, UsbMode::Native);
}

void frmKWAsianFont::cmdASPrgPtrClass_Click() {
    SetProgramUsbMode(*services_.console, UsbMode::PrinterClass);
}

void frmKWAsianFont::Form_Unload() {
    // With no endProcess given, closing does nothing beyond the close itself.
    if (services_.endProcess)
        services_.endProcess(0);
}

void frmKWAsianFont::closeEvent(QCloseEvent* event) {
    // Exit's close() also lands here, so every way of closing ends the program before the event is
    // accepted.
    Form_Unload();
    event->accept();
}
