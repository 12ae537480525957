#pragma once
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Private-profile ini files: the reader and writer the programs keep their settings with.
//
// Reading: section and key names match without regard to case, the first match wins, values are
// trimmed of blanks and lose one pair of enclosing quotes, and at most bufferSize - 1 characters
// come back (the system reads through a 150-character buffer). A missing file, section or key
// gives the caller's default, cut the same way. LF, CRLF and CR line ends are all read.
//
// Writing: one key is replaced in place or appended to the end of its section (before the blank
// lines that close it); a missing section is appended and a missing file created. Lines are
// written with CRLF; every line outside the changed key or section keeps its bytes. Each write
// builds the new file beside the old one and renames it over it, so a failed write leaves the
// file as it was. A name, value or line holding a line break is refused, since it would plant
// extra lines in the file.
class ProfileIni {
public:
    static constexpr size_t kIniBufSize = 150;

    explicit ProfileIni(std::string path);

    const std::string& path() const { return path_; }

    // GetPrivateProfileString: the value, or `defaultValue` when missing; at most bufferSize - 1
    // characters. The count the system returns is the length of the result.
    std::string getString(const std::string& section, const std::string& key,
                          const std::string& defaultValue,
                          size_t bufferSize = kIniBufSize) const;

    // What getString returns for a key that was written with `value`: trimmed, one pair of
    // enclosing quotes dropped, at most bufferSize - 1 characters. Lets a writer see before
    // writing whether a value would read back as it was meant.
    static std::string readBack(const std::string& value, size_t bufferSize = kIniBufSize);

    // The keys and values of a section in file order (trimmed, quotes dropped, not cut).
    // Lines without '=' and comment lines are skipped. Empty when the section is missing.
    std::vector<std::pair<std::string, std::string>> sectionEntries(const std::string& section) const;

    // The names of the file's sections in file order, as written (trimmed). Empty when the file
    // is missing or cannot be read.
    std::vector<std::string> sectionNames() const;

    // WritePrivateProfileString: false when the file cannot be written.
    bool writeString(const std::string& section, const std::string& key, const std::string& value);

    // WritePrivateProfileSection: the section's lines become `lines` ("key=value" each), written
    // whole or not at all. Comment lines right under the section header stay, as do the blank lines
    // that close the section. False when the file cannot be written.
    bool writeSection(const std::string& section, const std::vector<std::string>& lines);

private:
    std::string path_;
};

} // namespace platform
