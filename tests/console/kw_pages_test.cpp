/*
 * Builds the frmKW and frmKWAsianFont pages as real Qt widgets and checks what loading, the
 * start-check timers, the status lists, the buttons and closing do. KwPageServices gives each page
 * the fake console, the command line, and callbacks that record exit codes and message boxes
 * instead of ending the process or opening dialogs. Port state comes from the PortCfg and NumPorts
 * globals, which each test sets before it builds a page. Timer handlers are called directly, so no
 * event loop is needed to run the start checks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "console/kw_asian_font_window.h"
#include "console/kw_window.h"
#include "tests/console/kw_fixture.h"
#include "tests/console/qt_printing.h"

namespace {

using Lines = std::vector<std::string>;

// The KW pages on their own, with the fake console of KwTest.
class KwPagesTest : public KwTest {
protected:
    // The defaulted command line is what a start check later sends as a file; tests that pass none
    // see no send.
    KwPageServices services(const std::string& commandLine = {}) {
        KwPageServices s;
        s.console = &kwConsole;
        s.commandLine = commandLine;
        // Recording the code lets the test check the exit without the test process ending.
        s.endProcess = [this](int code) { exitCodes.push_back(code); };
        s.messageBox = [this](const std::string& text) { boxes.push_back(text); };
        return s;
    }

    // Item texts are turned to Latin-1 std::strings so they compare directly with the Lines
    // vectors.
    static Lines items(const QListWidget& list) {
        Lines texts;
        for (int i = 0; i < list.count(); ++i)
            texts.push_back(list.item(i)->text().toLatin1().toStdString());
        return texts;
    }

    // Writes a 40 by 20 PNG. home.write creates the file and returns its path, and QImage::save
    // then overwrites it.
    void writeLogo(const std::string& name) const {
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        // A failed ASSERT here only returns from this helper, and gtest records the failure.
        ASSERT_TRUE(logo.save(QString::fromStdString(home.write(name, "")), "PNG"));
    }

    std::vector<int> exitCodes;
};

TEST_F(KwPagesTest, TheKwPageLoadsItsCommandsSettingsAndLogo) {
    PortCfg.assign({"USB, PRINTER CLASS, ON"});
    NumPorts = 1;
    ConfigListFile = home.write("cmds.ini", "[Configure]\r\nNumConfig=2\r\n"
                                            "CA1=Print self test, 1D 28 41 02 00 00 02, 0\r\n"
                                            "CA2=Read model, 1D 49 43, 16\r\n");
    writeLogo("art/logo.png");
    writeSuPrinters("[KWPRINTER]\r\nUSBFRAME=hide\r\nUSBPROMPT=disable\r\nNUMDISP=1\r\n"
                    "LOGO=art\\logo.png, 1500, 3000\r\n");
    // The constructor does all the loading: command list, port mode, settings and logo, then it
    // starts the one-second timer.
    frmKW page(services());

    EXPECT_EQ(page.windowTitle(), QStringLiteral("KW Print Utility"));
    EXPECT_EQ(page.Label1->text(), QStringLiteral("KW Printer Utility"));
    EXPECT_TRUE(page.lblVersionKW->text().startsWith(QStringLiteral("Version  ")));
    EXPECT_EQ(items(*page.lstKWConfiguration), (Lines{"Print self test", "Read model"}));
    EXPECT_EQ(page.lstKWConfiguration->currentRow(), 0);
    EXPECT_TRUE(page.optKWUSBPrinterClass->isChecked());
    EXPECT_TRUE(page.fraKWSetUSB->isHidden());
    EXPECT_FALSE(page.UsbPromptOn);
    // The control takes its size from the LOGO line, not the picture. 3000 by 1500 twips come out
    // as 200 by 100 pixels at 15 twips per pixel, where the picture itself is 40 by 20.
    EXPECT_EQ(page.imgKW->size(), QSize(200, 100));
    EXPECT_FALSE(page.imgKW->pixmap().isNull());
    EXPECT_TRUE(page.tmrKWtxt.isActive());
    EXPECT_EQ(page.tmrKWtxt.interval(), 1000);
    EXPECT_TRUE(items(*page.lstKWStatus).empty());
    EXPECT_TRUE(boxes.empty());

    // Selecting the second row sends that entry's command and in-count through the console.
    page.lstKWConfiguration->setCurrentRow(1);
    page.cmdConfiguration->click();
    ASSERT_EQ(kwConsole.sends.size(), 1u);
    EXPECT_EQ(kwConsole.sends[0].command, "1D 49 43");
    EXPECT_EQ(kwConsole.sends[0].inCount, "16");
}

TEST_F(KwPagesTest, AKwPageLoadReportsWhatItsFilesLack) {
    PortCfg.assign({"COM1, 115200, DTR, ON"});
    NumPorts = 1;
    // With no command list and no SuPrinters.ini, the load reports each missing file on the status
    // list, not in a box.
    frmKW page(services());
    // Lines of more than 55 characters take two items.
    EXPECT_EQ(items(*page.lstKWStatus),
              (Lines{"Invalid Section name or number key in Configuration Lis", "t File",
                     "Invalid line in printer configuration file"}));
    EXPECT_TRUE(page.optKWNativeUSB->isChecked());
    EXPECT_FALSE(page.fraKWSetUSB->isHidden());
    EXPECT_TRUE(page.UsbPromptOn);
    EXPECT_TRUE(boxes.empty());
    // With an empty command table, row 0 is out of range, so the click shows error 9 and sends
    // nothing.
    page.cmdConfiguration->click();
    EXPECT_EQ(items(*page.lstKWStatus).back(),
              "frmKW, cmdConfiguration Error: 9 Subscript out of range");
    EXPECT_TRUE(kwConsole.sends.empty());

    // A load that fails on the way ends in a message box.
    home.write("notapicture.png", "text, not a picture");
    struct Case {
        std::string logo;
        int listIndex;
        std::string box;
    };
    // A missing file gives 53 and a non-picture gives 481. With list index -1 the box reports 9
    // and not the missing logo, so the port index fails first.
    const std::vector<Case> cases = {
        {"missing.png", 0, "frmMain, Form Load: 53 File not found"},
        {"notapicture.png", 0, "frmMain, Form Load: 481 Invalid picture"},
        {"missing.png", -1, "frmMain, Form Load: 9 Subscript out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logo);
        writeSuPrinters("[KWPRINTER]\r\nNUMDISP=1\r\nLOGO=" + c.logo + ",100,100\r\n");
        kwConsole.listIndex = c.listIndex;
        boxes.clear();
        // Each page is built inside the loop. Clearing boxes first leaves exactly one box per
        // failed load.
        frmKW failing(services());
        EXPECT_EQ(boxes, Lines{c.box});
    }
}

TEST_F(KwPagesTest, TheKwStartCheckDisablesThePrinterButtonsOfAPortThatIsOff) {
    PortCfg.assign({"USB, NATIVE, OFF"});
    NumPorts = 1;
    writeSuPrinters("[KWPRINTER]\r\nNUMDISP=1\r\nLOGO=\r\n");
    frmKW page(services("fw.bin"));
    // The load's own status lines are cleared, so the count checked below is only what the timer
    // adds.
    page.lstKWStatus->clear();
    // With the port off, one timer pass stops the timer and shows the nine-line explanation. It
    // disables the printer buttons and leaves the USB program, clear and exit buttons enabled.
    page.tmrKWtxt_Timer();
    EXPECT_FALSE(page.tmrKWtxt.isActive());
    EXPECT_EQ(page.lstKWStatus->count(), 9);
    for (QPushButton* off : {page.cmdKWFirmwareVersion, page.cmdKWDLoad, page.cmdConfiguration,
                             page.cmdKWSetUSB, page.cmdKWReset})
        EXPECT_FALSE(off->isEnabled()) << off->text().toStdString();
    for (QPushButton* on : {page.CmdKwSetNative, page.CmdKwSetPClass, page.cmdClearStatus,
                            page.cmdKWExit})
        EXPECT_TRUE(on->isEnabled()) << on->text().toStdString();
    EXPECT_TRUE(kwConsole.sends.empty());

    // With the port on, the command line goes out as a file.
    PortCfg(1) = "USB, NATIVE, ON";
    frmKW ready(services("fw.bin"));
    ready.tmrKWtxt_Timer();
    ASSERT_EQ(kwConsole.sends.size(), 1u);
    EXPECT_EQ(kwConsole.sends[0].file, "fw.bin");
    EXPECT_TRUE(ready.cmdKWDLoad->isEnabled());
}

TEST_F(KwPagesTest, BothPagesKeepTheirStatusListsLikeTheConsoles) {
    PortCfg.assign({"USB, NATIVE, ON"});
    NumPorts = 1;
    frmKW kw(services());
    frmKWAsianFont asianFont(services());
    struct Page {
        KwLinePage& page;
        QListWidget& list;
        QPushButton& clear;
    };
    // Both pages are driven through the same KwLinePage interface, each with its own list and
    // clear button.
    for (const Page& p : {Page{kw, *kw.lstKWStatus, *kw.cmdClearStatus},
                          Page{asianFont, *asianFont.lstASStatus, *asianFont.cmdASClearStatus}}) {
        p.clear.click();
        // 120 characters split at 55 into 55, 55 and 10. The empty line that follows is shown as
        // two spaces.
        p.page.DisplayPageLine(std::string(120, 'x'));
        p.page.DisplayPageLine("");
        EXPECT_EQ(items(p.list), (Lines{std::string(55, 'x'), std::string(55, 'x'),
                                        std::string(10, 'x'), "  "}));
        // After 4 lines and 160 more, the list holds 149 with the newest last. Older items are
        // dropped, and nothing is left selected.
        for (int i = 0; i < 160; ++i)
            p.page.DisplayPageLine("line " + std::to_string(i));
        EXPECT_EQ(p.list.count(), 149);
        EXPECT_EQ(items(p.list).back(), "line 159");
        EXPECT_TRUE(p.list.selectedItems().isEmpty());
        p.clear.click();
        EXPECT_EQ(p.list.count(), 0);
    }
}

TEST_F(KwPagesTest, ClosingEitherPageEndsTheProgramWithExitCodeZero) {
    PortCfg.assign({"USB, NATIVE, ON"});
    NumPorts = 1;
    frmKW kw(services());
    // The page is shown before its exit button is clicked. Each exit calls endProcess with 0, so
    // two codes are recorded.
    kw.show();
    kw.cmdKWExit->click();
    frmKWAsianFont asianFont(services());
    asianFont.show();
    asianFont.cmdASExit->click();
    EXPECT_EQ(exitCodes, (std::vector<int>{0, 0}));
}

TEST_F(KwPagesTest, TheAsianFontPageLoadsAndEachScriptButtonSendsItsOwnScript) {
    PortCfg.assign({"USB, PRINTER CLASS, OFF"});
    NumPorts = 1;
    writeLogo("logo.png");
    writeSuPrinters("[KWASPRINTER]\r\nLOGO=logo.png,300,600\r\nALLOCATE=alloc.txt\r\n"
                    "DLOADCHINESE=chinese.txt\r\nDLOADKANJI=kanji.txt\r\n"
                    "DLOADKOREAN=korean.txt\r\nDIAGNOSTIC=sample.txt\r\n");
    // The Asian font page reads [KWASPRINTER], not [KWPRINTER].
    frmKWAsianFont page(services());
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Asian Font Control"));
    EXPECT_EQ(page.lblASTitle->text(), QStringLiteral("KW Asian Font Downloader"));
    EXPECT_TRUE(page.lblVersionAS->text().startsWith(QStringLiteral("Version  ")));
    // Without NUMDISP the logo is not read.
    EXPECT_EQ(items(*page.lstASStatus), Lines{"Invalid line in printer configuration file"});
    EXPECT_TRUE(page.imgAS->pixmap().isNull());
    // This page's timer runs every 500 ms, against 1000 ms on the KW page.
    EXPECT_EQ(page.tmrAS.interval(), 500);

    // A port that is off is explained; nothing is disabled.
    page.lstASStatus->clear();
    // The font check shows eight lines for a port that is off, where the KW check shows nine.
    // Unlike the KW page, it disables no button.
    page.tmrAS_Timer();
    EXPECT_EQ(page.lstASStatus->count(), 8);
    for (QPushButton* button : page.findChildren<QPushButton*>())
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();

    const std::vector<std::pair<QPushButton*, std::string>> buttons = {
        {page.cmdASAllocation, "alloc.txt"},   {page.cmdASDLoadChinese, "chinese.txt"},
        {page.cmdDLoadKanji, "kanji.txt"},     {page.cmdDLoadKorean, "korean.txt"},
        {page.cmdASSamplePrint, "sample.txt"},
    };
    // Each button sends the script its key names, resolved under the home folder and joined with
    // "/".
    for (const auto& [button, script] : buttons) {
        button->click();
        ASSERT_FALSE(kwConsole.sends.empty());
        EXPECT_EQ(kwConsole.sends.back().file, home.path() + "/" + script);
    }
    EXPECT_EQ(kwConsole.sends.size(), buttons.size());

    writeSuPrinters("[KWASPRINTER]\r\nNUMDISP=1\r\nLOGO=logo.png,300,600\r\n");
    frmKWAsianFont withLogo(services());
    // With NUMDISP present the logo is read, and here the control keeps the picture's own 40 by 20
    // size, not one taken from the twips.
    EXPECT_EQ(withLogo.imgAS->size(), QSize(40, 20));
    EXPECT_FALSE(withLogo.imgAS->pixmap().isNull());
}

TEST_F(KwPagesTest, TheUsbButtonsOfBothPagesReachTheirSwitches) {
    frmKW kw(services());
    frmKWAsianFont asianFont(services());
    struct Case {
        std::string name;
        std::function<void()> press;
        std::string lineBefore;
        std::string lineAfter;
        Lines shown; // on the page that was pressed
        QListWidget* list;
    };
    // The printer-mode buttons leave the port line as it was and show which USB mode is active.
    // The program-mode buttons rewrite a COM line as a USB line and show nothing. The native
    // program line is written as "USB, Native, ON" in mixed case.
    const std::vector<Case> cases = {
        {"KW printer native", [&] { kw.optKWNativeUSB->setChecked(true); kw.cmdKWSetUSB->click(); },
         "USB, NATIVE, ON", "USB, NATIVE, ON", {"Native Mode USB Is Active"}, kw.lstKWStatus},
        {"KW printer class",
         [&] { kw.optKWUSBPrinterClass->setChecked(true); kw.cmdKWSetUSB->click(); },
         "USB, PRINTER CLASS, ON", "USB, PRINTER CLASS, ON", {"Printer Class USB Is Active"},
         kw.lstKWStatus},
        {"KW program native", [&] { kw.CmdKwSetNative->click(); }, "COM1, 9600, XON, ON",
         "USB, Native, ON", {}, kw.lstKWStatus},
        {"KW program class", [&] { kw.CmdKwSetPClass->click(); }, "COM1, 9600, XON, ON",
         "USB, PRINTER CLASS, ON", {}, kw.lstKWStatus},
        {"fonts printer native", [&] { asianFont.cmdASPtrNative->click(); }, "USB, NATIVE, ON",
         "USB, NATIVE, ON", {"Native Mode USB Is Active"}, asianFont.lstASStatus},
        {"fonts printer class", [&] { asianFont.cmdASSetPtrPtrClass->click(); },
         "USB, PRINTER CLASS, ON", "USB, PRINTER CLASS, ON", {"Printer Class USB Is Active"},
         asianFont.lstASStatus},
        {"fonts program native", [&] { asianFont.cmdASPrgNative->click(); }, "COM1, 9600, XON, ON",
         "USB, Native, ON", {}, asianFont.lstASStatus},
        {"fonts program class", [&] { asianFont.cmdASPrgPtrClass->click(); },
         "COM1, 9600, XON, ON", "USB, PRINTER CLASS, ON", {}, asianFont.lstASStatus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The port line is reset before each press, so each case starts from its own lineBefore.
        PortCfg.assign({c.lineBefore});
        NumPorts = 1;
        // Only the pressed page's list is cleared and compared.
        c.list->clear();
        c.press();
        EXPECT_EQ(PortCfg(1), c.lineAfter);
        EXPECT_EQ(items(*c.list), c.shown);
    }
}

} // namespace
