#pragma once
#include <QDialog>

#include "portmgr/port_setup.h"

class QLabel;
class QListWidget;
class QPushButton;

// The port setup window: the devices that can be added, the devices defined (a working copy of
// the port table whose port objects follow every change at once), their On, Off and Remove
// buttons, and the window's status lines. OK writes the list back to the port table and closes;
// closing the window any other way does the same, so the table always matches the port objects.
// Remember Configuration writes it back and saves it to Startup.ini. Show it modally.
class frmSetup : public QDialog, private SetupDialogs {
public:
    explicit frmSetup(QWidget* parent = nullptr);

    // Event handlers, as the controls call them.
    void lstComDevice_DblClick();
    void lstPortStatus_DblClick();
    void btnOn_Click();
    void btnOff_Click();
    void btnRemoveConfiguration_Click();
    void btnRemember_Click();
    void btnExit_Click();
    void btnClearStatus_Click();

    // The close box and Escape close the window like OK.
    void reject() override;

    QLabel* lblComSetup;
    QLabel* lblSelectDev;
    QListWidget* lstComDevice;
    QLabel* lblDevice;
    QListWidget* lstPortStatus;
    QLabel* lblEdit;
    QPushButton* btnOn;
    QPushButton* btnOff;
    QPushButton* btnRemoveConfiguration;
    QLabel* lblStatus;
    QListWidget* lstSetupStatus;
    QPushButton* btnClearStatus;
    QPushButton* btnRemember;
    QPushButton* btnExit;

private:
    void Form_Load();
    void ShowSerialDialog() override;
    void ShowTcpDialog() override;
    // Shows the editor's list, selection and status lines.
    void showEditor();

    PortSetupEditor editor_;
};
