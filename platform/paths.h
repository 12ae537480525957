#pragma once
#include <string>

namespace platform {

// Paths in stored files keep their Windows form ("C:\data\Logo.BMP", "..\scripts\a.txt",
// "\\server\share\x"); these turn them into host paths at the file boundary.
class Paths {
public:
    // The host path for `windowsPath`: both separators accepted, a drive letter mapped through
    // [Drives] of devices.ini, a relative path taken from `baseFolder` (the program folder when
    // empty). When the exact name does not exist, each component is matched without regard to
    // case against the names that do exist; when nothing matches, the mapped path is returned
    // as it is, so that a caller creating a file gets the name it asked for.
    static std::string toHost(const std::string& windowsPath, const std::string& baseFolder = {});

    // The program folder: the folder named by <PROGRAM>_HOME (PELCOR_HOME, TARVIK_HOME,
    // KELVOR_HOME) when set, else the folder of the running executable. Ends without a separator.
    static std::string programFolder();

    // Sets the program whose <PROGRAM>_HOME variable programFolder() reads ("pelcor", ...).
    static void setProgramName(const std::string& name);

    // Joins a folder and a name with one '/'.
    static std::string join(const std::string& folder, const std::string& name);
};

} // namespace platform
