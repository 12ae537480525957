#pragma once
#include <memory>
#include <string>

#include <QTimer>
#include <QWidget>

#include "console/kw_page_widgets.h"
#include "console_line/console_line_writer.h"

class QLabel;
class QListWidget;
class QPushButton;
class StatusListView;

// The KW Asian-font page: buttons that run the scripts SuPrinters.ini names for allocating font
// memory, downloading the Chinese, Kanji and Korean fonts and printing a sample, and the USB mode
// switching of printer and program. It works through the console on the port selected there;
// while the console's Asian-font mode is on, every status line of the program lands in its
// status list. Closing it ends the program.
class frmKWAsianFont : public QWidget, public KwLinePage {
public:
    explicit frmKWAsianFont(KwPageServices services);
    ~frmKWAsianFont() override;

    // Adds a status line to lstASStatus.
    void DisplayASLine(const std::string& line);
    void DisplayPageLine(const std::string& line) override { DisplayASLine(line); }

    // Ends the program with exit code 0; nothing is closed or saved first.
    void Form_Unload();

    void tmrAS_Timer();
    void cmdASAllocation_Click();
    void cmdASDLoadChinese_Click();
    void cmdDLoadKanji_Click();
    void cmdDLoadKorean_Click();
    void cmdASSamplePrint_Click();
    void cmdASClearStatus_Click();
    void cmdASExit_Click();
    void cmdASPtrNative_Click();
    void cmdASSetPtrPtrClass_Click();
    void cmdASPrgNative_Click();
    void cmdASPrgPtrClass_Click();

    // Controls.
    QLabel* lblASTitle;
    QLabel* lblVersionAS;
    QLabel* imgAS;
    QPushButton* cmdASAllocation;
    QPushButton* cmdASDLoadChinese;
    QPushButton* cmdDLoadKanji;
    QPushButton* cmdDLoadKorean;
    QPushButton* cmdASSamplePrint;
    QLabel* lblASProgram;
    QPushButton* cmdASPrgNative;
    QPushButton* cmdASPrgPtrClass;
    QLabel* lblASPtrMode;
    QPushButton* cmdASPtrNative;
    QPushButton* cmdASSetPtrPtrClass;
    QLabel* Label1;
    QListWidget* lstASStatus;
    QPushButton* cmdASClearStatus;
    QPushButton* cmdASExit;
    QTimer tmrAS;

    // Ask the user to replug the USB cable after a switch (else wait 5000 ms).
    bool UsbPromptOn = true;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void RunFontScript(const char* key);
    void setPrinterUsbMode(bool native);
    PageLine pageLine();

    KwPageServices services_;
    std::unique_ptr<StatusListView> statusList_;
};
