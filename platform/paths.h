#pragma once
#include <string>

namespace platform {

// Paths in stored files keep their Windows form ("C:\data\Logo.BMP", "..\scripts\a.txt",
// "\\server\share\x"); these turn them into host paths at the file boundary.
class Paths {
public:
    // The host path for `windowsPath`, both separators accepted:
    //   "C:\data\x"          the folder of C in [Drives] of devices.ini, then "data/x"; a letter
    //                        that is not mapped is dropped, giving "/data/x"
    //   "\\server\share\x"   the folder of "\\server" in [Drives], then "share/x"; when not mapped
    //                        "/server/share/x"
    //   "\data\x", "/data/x"  absolute from "/"
    //   "data\x", "..\x"     relative to `baseFolder` (the program folder when empty)
    // "." and ".." are resolved by name; ".." never climbs above a drive's or server's folder.
    // When the exact name does not exist, each component is matched without regard to case
    // against the names that do exist; from the first component that matches nothing on, the
    // rest is kept as given, so that a caller creating a file gets the name it asked for.
    // An empty path gives "".
    static std::string toHost(const std::string& windowsPath, const std::string& baseFolder = {});

    // The program folder: the folder named by <PROGRAM>_HOME (PELCOR_HOME, TARVIK_HOME,
    // KELVOR_HOME) when set, else the folder of the running executable. Always absolute: a
    // relative <PROGRAM>_HOME is taken from the folder the program was started in. Ends without
    // a separator.
    static std::string programFolder();

    // Sets the program whose <PROGRAM>_HOME variable programFolder() reads ("pelcor", ...), and
    // keeps the current folder as the one a relative <PROGRAM>_HOME is taken from. Each program
    // calls it once at start-up.
    static void setProgramName(const std::string& name);
    // The name set last ("pelcor" until a program sets its own).
    static std::string programName();

    // Joins a folder and a name with one '/' between them; an empty folder gives the name.
    static std::string join(const std::string& folder, const std::string& name);
};

} // namespace platform
