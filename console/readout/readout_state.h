#pragma once
#include <cstdint>
#include <string>

// What the configuration read-out works on. The console sets the first five when it opens the
// read-out window; the read-out sets ConfigDefFile itself when it was opened without one, and
// the save-file dialog sets ConfigSaveFile. Main thread only; one read-out at a time, and the
// values belong to the last opening. Paths are in their stored (Windows) form.
inline int16_t ConfigPort = 0;          // port 1 to 6 to read
inline std::string ConfigDefFile;       // the definition file; "" until one is chosen
inline std::string ConfigQzFile;        // a stored image to interpret; "" to fetch one
inline std::string ConfigPrinterName;   // the printer model chosen in the console
inline std::string ConfigPortLine;      // the port line of ConfigPort at the opening
inline std::string ConfigSaveFile;      // the text file the output lines are appended to

// Puts all of the above back to its program-start value.
inline void resetReadOutState() {
    ConfigPort = 0;
    ConfigDefFile.clear();
    ConfigQzFile.clear();
    ConfigPrinterName.clear();
    ConfigPortLine.clear();
    ConfigSaveFile.clear();
}
