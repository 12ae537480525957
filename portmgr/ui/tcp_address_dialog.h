#pragma once
#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The TCP setting dialog: the address of the TCP client, optionally followed by a comma and its
// port number. It always starts empty. Ok hands the address and port back in DlgIpAddr and
// DlgIpPort ("9001" when none was typed) and sets DlgOk; without an address, or with a port that
// is not a number from 1 to 65535, it says so and stays open. Cancel clears DlgOk.
class frmETHSetup : public QDialog {
public:
    explicit frmETHSetup(QWidget* parent = nullptr);

    void btnOk_Click();
    void btnCancel_Click();
    // Adds a line to the dialog's status list and brings it into view.
    void ShowEthStatus(const std::string& text);

    QLabel* lblIPAddress;
    QLineEdit* txtIPAddress;
    QLabel* lblSample;
    QLabel* lblStatsu;
    QListWidget* lstSetupStatus;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void Form_Load();
};
