#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/readout/readout_window.h"

// A variable of a definition file: its name, the leading "[" included, and its value.
struct ConfigVar {
    std::string Name;
    int32_t Value = 0;
};

// Runs the lines of a configuration definition file over one normalised image, as one read-out.
//
// A line is five comma-separated fields (leading blanks dropped, a quoted part kept whole):
// command, label, operand 1, operand 2, text. Operands are "[name" (a variable, 0 when never
// set), "=n" (the number n) or a decimal offset into the image (the byte there, 0 to 255).
// Values are signed 32-bit. A result whose label starts with "[" is stored in that variable;
// any other result is written as an output line: two blanks, the label cut or padded to 27
// characters, then the value text. Output lines go to the window's list, to the save file (when
// one is open and Save is ticked) and to the printer (when Print is ticked).
//
// A run-time error (an offset outside the image, an overflow, a division by zero) is shown as
// "frmConfigIn, <procedure> Error: <number> <description>" by the procedure in which it occurs:
// an operand, a number or a hex text then counts as 0 or empty and its line goes on, while an
// error in the line itself ends that line without output. The next line always runs.
class ConfigDefinitions {
public:
    // `window` gives the read-out window (it is looked up anew for every use, since a line that
    // prints yields); `saveFileNum` is the open save file, 0 when none; lines print on `port`.
    ConfigDefinitions(std::function<ConfigReadOutWindow&()> window, int port, int saveFileNum,
                      std::string image);

    // Runs one definition line.
    void ProcessConfigEntry(const std::string& line);

private:
    int32_t ConvToNum(const std::string& operand);
    int32_t GetNumber(int32_t offset, int32_t count);
    std::string GetHexString(int32_t offset, int32_t count);
    void OutputOrSave(const std::string& label, const std::string& text, int32_t value);
    void OutputConfigLine(const std::string& line);

    void runCommand(const std::string& command, const std::string& label,
                    const std::string& operand1, const std::string& operand2,
                    const std::string& text);
    void sendFormat(const std::string& data);
    void show(const std::string& text);

    std::function<ConfigReadOutWindow&()> window_;
    int port_;
    int saveFileNum_;
    std::string image_;
    std::vector<ConfigVar> ConfigVars;
};
