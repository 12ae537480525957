#pragma once
#include <string>

// The read-out window as the read-out sees it: its status list (a fixed-pitch list box), its
// two check boxes and the modal save-file dialog it opens. The window toolkit implements it;
// every member is called on the main thread and none may throw.
class ConfigReadOutWindow {
public:
    virtual ~ConfigReadOutWindow() = default;

    // The status list lstStatus.
    virtual void AddStatusItem(const std::string& item) = 0; // appended at the end
    virtual int StatusItemCount() const = 0;
    virtual void RemoveStatusItem(int index) = 0;            // 0 is the oldest item
    virtual void SelectStatusItem(int index) = 0;            // -1: no item selected
    virtual void ClearStatus() = 0;

    // The check boxes chkSave and chkPrint, as they are at the moment of the call.
    virtual bool SaveTicked() const = 0;
    virtual bool PrintTicked() const = 0;

    // Shows the save-file dialog modally at the window's top and left and returns once it has
    // closed; the dialog leaves its choice in ConfigSaveFile.
    virtual void ShowSaveFileDialog() = 0;

    // An OK message box with the application's title.
    virtual void ShowMessageBox(const std::string& text) = 0;
};
