#pragma once
#include <memory>
#include <string>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "console/command_list.h"
#include "console/kw_page_widgets.h"
#include "console_line/console_line_writer.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class StatusListView;

// The KW page: the simplified front the printer utility shows for KW printers. It works through
// the console on the port selected there: firmware download, stored configuration commands, the
// firmware-version read-out, printer reset and the USB mode switching of printer and program.
// While the console's KW mode is on, every status line of the program lands in its status list.
// Closing it ends the program.
class frmKW : public QWidget, public KwLinePage {
public:
    explicit frmKW(KwPageServices services);
    ~frmKW() override;

    // Adds a status line to lstKWStatus.
    void DisplayKWLine(const std::string& line);
    void DisplayPageLine(const std::string& line) override { DisplayKWLine(line); }

    // Ends the program with exit code 0; nothing is closed or saved first.
    void Form_Unload();

    void tmrKWtxt_Timer();
    void cmdKWDLoad_Click();
    void cmdConfiguration_Click();
    void cmdKWFirmwareVersion_Click();
    void cmdKWReset_Click();
    void cmdClearStatus_Click();
    void cmdKWExit_Click();
    void cmdKWSetUSB_Click();
    void CmdKwSetNative_Click();
    void CmdKwSetPClass_Click();

    // Controls.
    QLabel* Label1;
    QLabel* lblVersionKW;
    QLabel* imgKW;
    QLabel* lblKWConfiguration;
    QListWidget* lstKWConfiguration;
    QPushButton* cmdConfiguration;
    QPushButton* cmdKWFirmwareVersion;
    QPushButton* cmdKWReset;
    QPushButton* cmdKWDLoad;
    QLabel* LblKwUSBPrntCon;
    QGroupBox* fraKWSetUSB;
    QRadioButton* optKWNativeUSB;
    QRadioButton* optKWUSBPrinterClass;
    QPushButton* cmdKWSetUSB;
    QLabel* LblUSBprogCon;
    QGroupBox* FrameKwUSBSet;
    QPushButton* CmdKwSetNative;
    QPushButton* CmdKwSetPClass;
    QLabel* lblKWStatus;
    QListWidget* lstKWStatus;
    QPushButton* cmdClearStatus;
    QPushButton* cmdKWExit;
    QTimer tmrKWtxt;

    // The stored commands behind lstKWConfiguration: line i holds entry i + 1.
    std::vector<CommandRecord> KwConfigCommands;
    // Ask the user to replug the USB cable after a switch (else wait 5000 ms).
    bool UsbPromptOn = true;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void DisplayConfigurationList(const std::string& file);
    PageLine pageLine();

    KwPageServices services_;
    std::unique_ptr<StatusListView> statusList_;
};
