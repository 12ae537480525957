#pragma once
#include <functional>
#include <string>
#include <vector>

// Printers files: the printer buttons of the console's printer panel and the sub-functions under
// each button. Everything lies in section [Printers]:
//   NumButtons     = n,Name1,...,Namen           the printer buttons, in order
//   <printer name> = m,Key1,...,Keym             the sub-functions of one printer
//   <entry key>    = Label,Caption,Path,FileType,Picture
// Label is the caption under the sub-function's button, Caption the caption of the frame it
// opens, Path a folder or a typed ini file, FileType the files a folder offers, Picture the image
// on the button (the rest of the value, commas included). Path and Picture are completed against
// the printers file's folder. Fields follow GetParameter's comma rules; a name missing from a
// list (a count larger than the list) names no key, never the key with the empty name.

// One sub-function.
struct PrinterEntry {
    std::string Label;
    std::string FrameCaption;
    std::string Path;       // completed
    std::string BrowsePath; // where the script frame reopens; starts as Path
    std::string FileType;
    std::string Picture;    // completed, a host path
};

// One printer button and its sub-functions, entries FirstEntry to FirstEntry + EntryCount - 1.
struct PrinterButtonEntries {
    std::string Caption;
    int FirstEntry = 0;
    int EntryCount = 0;
};

struct PrinterPanelFile {
    std::vector<PrinterButtonEntries> Printers;
    std::vector<PrinterEntry> Entries; // over all printers, in file order
};

inline constexpr int kMaxPrinterButtons = 10;

// Loads the picture of sub-function `entry` (its index in Entries) for its button. Throws
// platform::RuntimeError when the file cannot be shown.
using PictureLoader = std::function<void(int entry, const std::string& pictureFile)>;

// Reads a printers file; a relative name (one that begins with "\" included) is taken from the
// program folder. Every fault is one console line and ends the reading of the file or of the
// printer at hand: the printers read completely before it stay, a printer with a fault is left
// out whole, and the next printer takes its place. At most ten printers are read.
PrinterPanelFile LoadPrintersFile(const std::string& file, const PictureLoader& loadPicture);
