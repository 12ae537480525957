/*
 * Implements the file procedures over the shared FileTable, reporting through the globals in the
 * header rather than through exceptions. Each procedure catches whatever is thrown, puts a reason
 * in FileErrText and returns false. GetCompletePath builds on CheckPath, which leaves the base's
 * folder in FullPath. CheckFileName reuses FullPath for the name part, so FullPath must be read
 * right after the call that set it.
 */
#include "script/file_procedures.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/paths.h"
#include "platform/runtime_error.h"
#include "script/procedure_error.h"

int FileNum = 0;
std::string FullPath;
std::string FileErrText;
std::string LastOpenedFile;
std::string OpenFailureCause;

namespace {

// Both separator styles split a path, so stored backslash paths and host slash paths are handled
// alike.
constexpr const char* kSeparators = "\\/";

bool isRegularFile(const std::string& hostPath) {
    std::error_code error;
    // The error_code overload keeps the check from throwing; any error counts as no regular file.
    return !hostPath.empty() && std::filesystem::is_regular_file(hostPath, error);
}

// Why a file to read is no regular file: "No such file or directory", "Not a directory",
// "Is a directory", ...
std::string notRegularCause(const std::string& hostPath) {
    // stat supplies the system's reason for a missing path; a path that exists gets EISDIR's text
    // when it is a folder.
    struct stat status {};
    if (::stat(hostPath.c_str(), &status) != 0)
        return std::strerror(errno);
    return S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
}

bool isComplete(const std::string& name) {
    // "C:x.txt" and "C:\\a.txt" are complete because the second character is a colon, as are
    // "\\\\srv\\x" and "/tmp/x"; "a\\b.txt" and "\\b.txt" are not.
    return (name.size() >= 2 && name[1] == ':') || name.starts_with("\\\\") || name.starts_with('/');
}

} // namespace

bool OpenFile(const std::string& name, int mode) {
    // Cleared first, so every failure leaves FileNum 0. LastOpenedFile is set again on every
    // failure except a trapped error.
    LastOpenedFile.clear();
    FileNum = 0;
    try {
        if (mode < kBinaryRead || mode > kBinaryWrite) {
            FileErrText = "Invalid Open Request";
            OpenFailureCause = FileErrText;
            LastOpenedFile = name;
            return false;
        }
        const std::string hostPath = platform::Paths::toHost(name);
        // Only the reading modes need an existing file; append and write modes leave fopen to
        // create it.
        if ((mode == kBinaryRead || mode == kTextInput) && !isRegularFile(hostPath)) {
            FileErrText = "Can't find " + name;
            OpenFailureCause = notRegularCause(hostPath);
            LastOpenedFile = name;
            return false;
        }
        // A bad name, a full table or a failing fopen throws from here and is handled below.
        FileNum = fileTable().open(hostPath, mode);
        LastOpenedFile = name;
        return true;
    } catch (...) {
        FileErrText = procedureErrorText("Open File Error: ");
        OpenFailureCause = platform::trappedErrorReason();
        return false;
    }
}

void CloseFile(int number) { fileTable().close(number); }

bool GetBinaryChar(int number, std::string& text) {
    try {
        // readByte throws at end of file as well as on a read error, so reaching the end also
        // empties `text` and returns false.
        text += fileTable().readByte(number);
        return true;
    } catch (...) {
        FileErrText = procedureErrorText("Get Binary Char Error: ");
        text.clear();
        return false;
    }
}

bool GetCompletePath(std::string& name, const std::string& base) {
    try {
        if (isComplete(name))
            return true;
        // CheckPath leaves the base's folder, with its trailing separator, in FullPath.
        if (!CheckPath(base))
            return false;
        // With base "C:\\dir\\a.txt", FullPath is "C:\\dir\\". Then "\\b.txt" drops the trailing
        // separator and gives "C:\\dir\\b.txt", the same as "b.txt".
        if (name.starts_with('\\'))
            name = FullPath.substr(0, FullPath.size() - 1) + name;
        else
            name = FullPath + name;
        return true;
    } catch (...) {
        FileErrText = procedureErrorText("Get Complete Path Error: ");
        return false;
    }
}

bool CheckPath(const std::string& path) {
    try {
        FullPath.clear();
        if (path.empty()) {
            FileErrText = "Missing path error - blank line";
            return false;
        }
        const size_t last = path.find_last_of(kSeparators);
        // A base with no separator has no folder part and is refused.
        if (last == std::string::npos) {
            FileErrText = "Invalid File path/name";
            return false;
        }
        // For example, "C:\\dir\\a.txt" gives "C:\\dir\\".
        FullPath = path.substr(0, last + 1);
        return true;
    } catch (...) {
        FileErrText = procedureErrorText("Path Error");
        return false;
    }
}

bool CheckFileName(const std::string& path) {
    try {
        FullPath.clear();
        if (path.empty()) {
            FileErrText = "Missing file name error - blank line";
            return false;
        }
        const size_t last = path.find_last_of(kSeparators);
        const std::string name = last == std::string::npos ? path : path.substr(last + 1);
        // A path ending in a separator, such as "C:\\dir\\", leaves an empty name.
        if (name.empty()) {
            FileErrText = "Invalid File Name";
            return false;
        }
        FullPath = name;
        return true;
    } catch (...) {
        FileErrText = procedureErrorText("File Name Error");
        return false;
    }
}
