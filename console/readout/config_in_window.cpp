/*
 * Builds the configuration read-out window with fixed geometry and hosts it. frmConfigIn forwards
 * Get Configuration to the shared ConfigReadOut, which writes the list and reads the check boxes
 * through ConfigReadOutWindow. The read-out reaches the window only through
 * ConfigInFormHost::form(), which makes one when none exists. Closing the window returns control
 * to the host, which schedules its deletion and forgets it, while the read-out, a member of the
 * host, lives on.
 */
#include "console/readout/config_in_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include "console/console_procedures.h"
#include "console/readout/readout_state.h"
#include "console/save_file_dialog.h"
#include "platform/qt/latin1_text.h"
#include "script/engine_procedures.h"

namespace {

QPushButton* button(QWidget* parent, const char* caption, int x, int y, int w, int h) {
    auto* widget = new QPushButton(QString::fromLatin1(caption), parent);
    widget->setGeometry(x, y, w, h);
    return widget;
}

QCheckBox* checkBox(QWidget* parent, const char* caption, int x, int y) {
    auto* widget = new QCheckBox(QString::fromLatin1(caption), parent);
    widget->setGeometry(x, y, 120, 24);
    return widget;
}

} // namespace

frmConfigIn::frmConfigIn(ConfigReadOut& readOut, std::function<void()> unload)
    : readOut_(readOut), unload_(std::move(unload)) {
    setWindowTitle(QStringLiteral("Configuration"));
    setFixedSize(480, 400);

    lblConfiguration = new QLabel(QStringLiteral("Current Configuration"), this);
    lblConfiguration->setGeometry(12, 8, 300, 20);
    lstStatus = new QListWidget(this);
    lstStatus->setGeometry(12, 30, 456, 262);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    lstStatus->setFont(courier);
    // All list changes made through this window go through this view rather than through lstStatus
    // directly.
    statusList_ = std::make_unique<StatusListView>(*lstStatus);

    fraSelect = new QGroupBox(QStringLiteral("Display and"), this);
    fraSelect->setGeometry(12, 300, 200, 88);
    chkSave = checkBox(fraSelect, "Save", 12, 24);
    chkPrint = checkBox(fraSelect, "Print", 12, 54);

    btnConfiguration = button(this, "Get Configuration", 228, 306, 144, 32);
    btnClear = button(this, "Clear", 380, 306, 88, 32);
    btnExit = button(this, "Exit", 380, 352, 88, 32);

    connect(btnConfiguration, &QPushButton::clicked, [this] { btnConfiguration_Click(); });
    connect(btnClear, &QPushButton::clicked, [this] { btnClear_Click(); });
    connect(btnExit, &QPushButton::clicked, [this] { btnExit_Click(); });
}

void frmConfigIn::btnConfiguration_Click() { readOut_.btnConfiguration_Click(); }

void frmConfigIn::btnClear_Click() { statusList_->Clear(); }

void frmConfigIn::btnExit_Click() { close(); }

void frmConfigIn::Form_Activate() { btnConfiguration->setFocus(); }

// Each time the window becomes active, focus returns to Get Configuration; the event is still
// passed on to QWidget.
bool frmConfigIn::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(event);
}

// Accepting lets the window close; unload_ then asks the host to drop it, so Exit and the close
// box both end in the same unload.
void frmConfigIn::closeEvent(QCloseEvent* event) {
    event->accept();
    unload_();
}

void frmConfigIn::AddStatusItem(const std::string& item) { statusList_->AddItem(item); }

int frmConfigIn::StatusItemCount() const { return statusList_->ListCount(); }

void frmConfigIn::RemoveStatusItem(int index) { statusList_->RemoveItem(index); }

void frmConfigIn::SelectStatusItem(int index) { statusList_->SetListIndex(index); }

void frmConfigIn::ClearStatus() { statusList_->Clear(); }

bool frmConfigIn::SaveTicked() const { return chkSave->isChecked(); }

bool frmConfigIn::PrintTicked() const { return chkPrint->isChecked(); }

void frmConfigIn::ShowSaveFileDialog() { AskConfigSaveFile(ConfigSaveFile, this); }

void frmConfigIn::ShowMessageBox(const std::string& text) {
    QMessageBox::information(this, QApplication::applicationName(), latin1(text));
}

// The read-out asks for its window through this callback, so any read-out step that touches the
// window recreates it if it was unloaded.
ConfigInFormHost::ConfigInFormHost()
    : readOut_([this]() -> ConfigReadOutWindow& { return form(); }) {}

// The procedure-table entries that capture this object are cleared before the window is deleted,
// so nothing left installed calls into a destroyed host.
ConfigInFormHost::~ConfigInFormHost() {
    consoleProcedures().ShowConfigInForm = nullptr;
    consoleProcedures().ReadStoredImage = nullptr;
    engineProcedures().ProcessConfigFile = nullptr;
    delete form_;
}

void ConfigInFormHost::Install() {
    // Moves the window to the given position, creating it if needed, and brings it to the front
    // with focus.
    consoleProcedures().ShowConfigInForm = [this](int left, int top) {
        frmConfigIn& window = form();
        window.move(left, top);
        window.show();
        window.raise();
        window.activateWindow();
    };
    consoleProcedures().ReadStoredImage = [this] { return readOut_.ReadStoredImage(); };
    InstallConfigReadOut(readOut_);
}

frmConfigIn& ConfigInFormHost::form() {
    if (!form_) {
        // A new window is wired to unload through this host and shown at once, so a read-out that
        // recreates it makes it visible.
        form_ = new frmConfigIn(readOut_, [this] { unload(); });
        form_->show();
    }
    return *form_;
}

void ConfigInFormHost::unload() {
    // The window may be unloaded from inside one of its own handlers: it goes once they are done.
    if (form_)
        form_->deleteLater();
    // Cleared at once, so form() builds a new window even while the old one still awaits deletion.
    form_ = nullptr;
}
