#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The serial setting dialog: baud rate and flow control of a serial port. It shows DlgBaud and
// DlgFlow when they are set (115200 and DTR otherwise); Ok hands the choice back in them and
// sets DlgOk, Cancel clears DlgOk. Only the listed values can be chosen.
class frmRs232 : public QDialog {
public:
    explicit frmRs232(QWidget* parent = nullptr);

    void btnOk_Click();
    void btnCancel_Click();

    QLabel* lblBaudRAte;
    QComboBox* cboBaud;
    QLabel* lblHandshake;
    QComboBox* cboFlow;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void Form_Load();
};
