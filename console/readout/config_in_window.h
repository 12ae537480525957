#pragma once
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "console/readout/config_readout.h"
#include "console/readout/readout_window.h"
#include "widgets/status_list_view.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

// The configuration read-out window (caption "Configuration"): "Get Configuration" reads the
// printer's configuration memory out through the read-out, the list shows its messages and the
// interpreted lines in a fixed-pitch font, and the two boxes say whether the lines are also
// appended to a text file (Save, which asks for the file first) and printed (Print). Exit, like
// the window's close box, unloads the window.
class frmConfigIn : public QWidget, public ConfigReadOutWindow {
public:
    // `readOut` runs the read-out; `unload` is called when the window is to go away.
    frmConfigIn(ConfigReadOut& readOut, std::function<void()> unload);

    // Event handlers, as the controls call them.
    void btnConfiguration_Click();
    void btnClear_Click();
    void btnExit_Click();

    // ConfigReadOutWindow.
    void AddStatusItem(const std::string& item) override;
    int StatusItemCount() const override;
    void RemoveStatusItem(int index) override;
    void SelectStatusItem(int index) override;
    void ClearStatus() override;
    bool SaveTicked() const override;
    bool PrintTicked() const override;
    void ShowSaveFileDialog() override;
    void ShowMessageBox(const std::string& text) override;

    // Controls.
    QLabel* lblConfiguration;
    QListWidget* lstStatus;
    QGroupBox* fraSelect;
    QCheckBox* chkSave;
    QCheckBox* chkPrint;
    QPushButton* btnConfiguration;
    QPushButton* btnClear;
    QPushButton* btnExit;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Activate();

    ConfigReadOut& readOut_;
    std::function<void()> unload_;
    // lstStatus as the read-out writes it: each row measured once, drawn from its kept layout.
    std::unique_ptr<StatusListView> statusList_;
};

// The printer utility's one read-out window, ConfigInForm, with the read-out that outlives it.
// The window is created on first use (also by a fetch whose call back comes after the window was
// unloaded, which then shows its result) and destroyed when it is unloaded. Install() gives the
// console its ShowConfigInForm and the engine its ProcessConfigFile; both are taken back when the
// object ends.
class ConfigInFormHost {
public:
    ConfigInFormHost();
    ~ConfigInFormHost();
    ConfigInFormHost(const ConfigInFormHost&) = delete;
    ConfigInFormHost& operator=(const ConfigInFormHost&) = delete;

    void Install();

    // ConfigInForm, created and shown when there is none.
    frmConfigIn& form();
    // ConfigInForm as it is: nullptr while there is none.
    frmConfigIn* current() const { return form_; }

private:
    void unload();

    ConfigReadOut readOut_;
    frmConfigIn* form_ = nullptr;
};
