// The console's command view: the command list of a command-list file, the button that opens its
// editor and the one that opens the configuration read-out.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "console/console_procedures.h"
#include "console/console_window.h"
#include "console_line/console_line_writer.h"
#include "platform/qt/latin1_text.h"
#include "platform/runtime_error.h"
#include "script/engine_pass.h"

void frmMain::buildCommandFrame() {
    lstCmds = new QListWidget(fraCommands);
    lstCmds->setGeometry(12, 58, 396, 122);
    btnPrntConfig = new QPushButton(QStringLiteral("Input Configuraton"), fraCommands);
    btnPrntConfig->setGeometry(12, 186, 150, 26);
    btnMaintenance = new QPushButton(QStringLiteral("Table Maintenance"), fraCommands);
    btnMaintenance->setGeometry(170, 186, 150, 26);
    lblCfgMsg = new QLabel(QStringLiteral("When complete, reset printer to apply updates."), fraCommands);
    lblCfgMsg->setGeometry(12, 218, 396, 22);

    connect(lstCmds, &QListWidget::itemClicked, this, [this] { lstCmds_Click(); });
    connect(lstCmds, &QListWidget::itemDoubleClicked, this, [this] { lstCmds_DblClick(); });
    connect(btnPrntConfig, &QPushButton::clicked, this, [this] { btnPrntConfig_Click(); });
    connect(btnMaintenance, &QPushButton::clicked, this, [this] { btnMaintenance_Click(); });
}

void frmMain::DisplayConfigurationList(const std::string& file) {
    try {
        lstCmds->clear();
        CommandTable.clear();
        CommandList list = ReadCommandList(file);
        for (const std::string& description : list.Descriptions)
            lstCmds->addItem(latin1(description));
        CommandTable = std::move(list.CommandTable);
    } catch (...) {
        DisplayLine(platform::trappedErrorText("frmMain, DisplayConfigurationList Error: "));
    }
}

void frmMain::lstCmds_Click() {
    try {
        const CommandRecord& record = CommandTable.at(static_cast<size_t>(lstCmds->currentRow()));
        cboCommand->setEditText(latin1(record.Command));
        txtInCount->setText(latin1(record.InCount));
        btnSend->setFocus();
    } catch (...) {
        // A click that finds no record changes nothing.
    }
}

void frmMain::lstCmds_DblClick() {
    Send();
    btnSend->setFocus();
}

void frmMain::btnMaintenance_Click() {
    try {
        const std::function<void()> showEditor = consoleProcedures().ShowCommandListEditor;
        if (!showEditor)
            return;
        {
            // The editor is modal: no port work goes on until it closes.
            const EngineHold hold;
            showEditor();
        }
        lstCmds->clear();
        DisplayConfigurationList(ConfigListFile);
    } catch (...) {
        // The list stays as it was.
    }
}

void frmMain::btnPrntConfig_Click() { PrintConfig("", ""); }
