#pragma once
#include <functional>
#include <string>

#include "console/readout/readout_window.h"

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
// switch made for a fetch is put back even when the window was closed while the fetch ran.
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

private:
    bool checkPrinter();
    void startFetch();
    void startFetchScript();
    bool putFlowBack(int port);
    bool writeNormalisedImage(const std::string& imageFile, const std::string& normalisedFile);
    void runDefinitionLines(int saveFileNum, std::string image);
    ConfigReadOutWindow& window() { return configInForm_(); }
    void show(const std::string& text);

    std::function<ConfigReadOutWindow&()> configInForm_;
    // The port's flow control was switched from XON to DTR for a fetch and is to be put back.
    bool FlowSwitched = false;
};

// Hands the engine the read-out to call back once a fetch script has ended. `readOut` must stay
// alive while the engine runs.
void InstallConfigReadOut(ConfigReadOut& readOut);
