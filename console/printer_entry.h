#pragma once
#include <optional>
#include <string>

// What a sub-function of the printer panel does: its path names either a folder, whose files of
// one type the script frame offers for sending, or a typed ini file whose [QZTYPE] QZ says what
// it is.

enum class TypedIni {
    Missing,      // no QZ key: "Invalid configuration file"
    CommandList,  // "CMD": the command frame shows the file's commands
    Demo,         // "DEMO": the demo frame shows the file's function keys
    PrintersFile, // "PTRLOAD": the file becomes the printer panel
    Other,        // any other value: nothing more to do
};

// A path longer than four characters that ends in ".INI", in any case.
bool IsTypedIniPath(const std::string& path);

// The type of a typed ini file, by [QZTYPE] QZ compared without regard to case. A file that
// cannot be read has no QZ key.
TypedIni ReadTypedIniType(const std::string& file);

// The file-list pattern for a folder entry's file type (compared in upper case; an empty type
// offers "*.txt"). Nothing for a type the console does not know.
std::optional<std::string> FilePattern(const std::string& fileType);
