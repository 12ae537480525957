#pragma once
#include <string>

#include <QWidget>

#include "dltool/dl_windows.h"

class frmMain;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The download tool's setup window: the serial port, baud rate and handshake, the OPOS check
// boxes, the company name and the printer model. It is made hidden while the main window loads
// and shown by the Setup button; showing and hiding it keeps it loaded. ConfigurePorts brings its
// controls and the USB port into line with the settings at start-up; the serial switch shows its
// state in the main window's port label: "Off", or the chosen port, baud, handshake and mode.
//
// Controls carry the system's names and are public, so that a build with further controls can
// add them to the layout.
class frmSetup : public QWidget, public DownloadSetupWindow {
public:
    explicit frmSetup(frmMain& main);
    ~frmSetup() override;
    frmSetup(const frmSetup&) = delete;
    frmSetup& operator=(const frmSetup&) = delete;

    // Fills the settings box from BaudRate; the window counts as loaded from then on.
    void Form_Load();
    bool loaded() const { return loaded_; }
    // Each time the window becomes active: the OPOS boxes are applied again.
    virtual void Form_Activate();
    // Switches the serial connection off.
    void Form_Unload();

    // The start-up configuration: filter driver, baud, port and handshake entries, names, the
    // OPOS settings box, then the USB port added and opened (PortErrText shown when it fails).
    virtual void ConfigurePorts();

    void CommonBtnOn(bool bPassIndex, int Index) override;
    void CommonBtnOff() override;
    void ComOff() override;
    std::string cboomBaud() const override;
    void SetChkOPOS(int value) override;

    void btnOn_Click();
    void btnOff_Click();
    void btnExit_Click();
    void chkOPOS_Click();
    void chkOposSettings_Click();
    void txtCName_Change();
    void txtPrinterModel_Change();

    QGroupBox* fraPrSetup;
    QLabel* lblCName;
    QLineEdit* txtCName;
    QLabel* lblPrinterModel;
    QLineEdit* txtPrinterModel;
    QCheckBox* chkOPOS;
    QCheckBox* chkOposSettings;
    QGroupBox* fraCommSetup;
    QLabel* lblPort;
    QComboBox* cboomRS232;
    QLabel* lblBaud;
    QComboBox* cboomBaudList;
    QLabel* lblHands;
    QComboBox* cboomRS232Handshake;
    QLabel* lblSettings;
    QLineEdit* txtSettings;
    QPushButton* btnOn;
    QPushButton* btnOff;
    QPushButton* btnExit;

protected:
    bool event(QEvent* event) override;

private:
    void buildControls();
    void DetectFilterDriver();
    void setSerialControlsEnabled(bool enabled);

    frmMain& main_;
    bool loaded_ = false;
};
