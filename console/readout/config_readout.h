#pragma once
#include <functional>
#include <optional>
#include <string>

#include "console/readout/readout_window.h"
#include "engine_state/port_state.h"

// The configuration read-out: reads the configuration memory image of the printer on ConfigPort
// and writes it in readable form through the lines of the definition file ConfigDefFile
// (readout_state.h holds what the console hands over).
//
// "Get Configuration" has two halves with the engine between them. The button checks the port;
// opened without a definition file it asks the printer for its identity and firmware version and
// takes the model's definition file from the program folder; then it switches an XON serial line
// to DTR and starts the fetch script named by [QZTYPE] QZFILE of the definition file. Once that
// script has ended the engine calls ProcessConfigFile, which puts the flow control back,
// normalises the image the script left in nvTemp.dat (program folder) into tmpNVRAM.dat (beside
// the definition file) and runs the definition lines [NVRAM] NV1 to NV<NumLines> over it. A
// stored image (ConfigQzFile) is interpreted at once, without a word to the printer.
//
// Every message goes to the window's status list. The read-out outlives its window, so a flow
// switch made for a fetch is put back even when the window was closed while the fetch ran. A
// long run of definition lines lets the window system in now and then, so the windows keep
// painting and answering while it lists; a press of "Get Configuration" meanwhile is let go, so
// that one listing never starts inside another.
//
// A fetch keeps what it was started with (port, port line, definition file, save file and its
// flow switch) until its call back, so that opening the read-out again, on another port, while
// it runs changes nothing of it. A fetch that was cancelled, or whose reply stopped at its
// receive time-out, is not interpreted: whatever image file lies there is not this printer's.
class ConfigReadOut {
public:
    // `configInForm` gives the read-out window, creating it when there is none.
    explicit ConfigReadOut(std::function<ConfigReadOutWindow&()> configInForm);

    // The "Get Configuration" button.
    void btnConfiguration_Click();

    // Interprets the image. The engine calls it with the port of a fetch once the fetch script
    // has ended; the button calls it for a stored image. The stop flag is not consulted: every
    // script leaves it set when it ends, cancelled or not.
    void ProcessConfigFile(int port, bool stop);

    // Auto mode, where nobody presses "Get Configuration": reads the stored image ConfigQzFile
    // out at once, as the button does. Nothing when every definition line ran over the image;
    // else the message shown for what stopped it.
    std::optional<std::string> ReadStoredImage();

private:
    // What one read-out works with, from its start to its end.
    struct Job {
        int port = 0;
        std::string portLine;
        std::string defFile;
        std::string qzFile;
        std::string saveFile;
        // The port's flow control was switched from XON to DTR for the fetch.
        bool FlowSwitched = false;
    };

    static Job openingJob();
    bool checkPrinter();
    void startFetch();
    void startFetchScript(const Job& job);
    bool putFlowBack(Job& job);
    bool fetchCameShort(int port);
    std::optional<std::string> interpret(const Job& job);
    std::optional<std::string> writeNormalisedImage(const std::string& imageFile, const std::string& normalisedFile);
    std::optional<std::string> runDefinitionLines(const Job& job, int saveFileNum, std::string image);
    ConfigReadOutWindow& window() { return configInForm_(); }
    void show(const std::string& text);
    // Shows `text` and returns it: why a read-out read nothing.
    std::string failure(const std::string& text);

    std::function<ConfigReadOutWindow&()> configInForm_;
    // The fetch of each port (1 to 6) whose call back has not come yet.
    PerPort<std::optional<Job>> fetches_;
    // Definition lines are being run over an image.
    bool listing_ = false;
};

// Hands the engine the read-out to call back once a fetch script has ended. `readOut` must stay
// alive while the engine runs.
void InstallConfigReadOut(ConfigReadOut& readOut);
