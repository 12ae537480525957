/*
 * Adapts frmMain to the KwConsole interface the KW pages use. Each override forwards to one
 * control or method of the form, which is held by reference and so must outlive this object.
 */
#include "console/main_form_console.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "console/console_window.h"
#include "console/path_text.h"
#include "console/response_view.h"
#include "platform/qt/latin1_text.h"

int MainFormConsole::PortListIndex() { return form_.PortListIndex(); }

void MainFormConsole::SetCommandsLeft(int twips) { form_.fraCommands->setLeft(twips); }

void MainFormConsole::SetCommandText(const std::string& text) {
    form_.cboCommand->setEditText(latin1(text));
}

void MainFormConsole::SetInCountText(const std::string& text) {
    form_.txtInCount->setText(latin1(text));
}

// A file name goes through pathText rather than latin1, so its bytes keep the file system's
// encoding.
void MainFormConsole::SetFileText(const std::string& text) {
    form_.txtFile->setText(pathText(text));
}

std::string MainFormConsole::ResponseText() {
    return form_.txtResponse->response();
}

void MainFormConsole::AccessToSendCmd() { form_.AccessToSendCmd(); }
