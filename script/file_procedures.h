#pragma once
#include <string>

#include "script/file_table.h"

// Results of the file procedures, read right after the call.
extern int FileNum;                 // number of the file the last OpenFile opened; 0 after a failure
extern std::string FullPath;        // folder part (CheckPath) or file-name part (CheckFileName)
extern std::string FileErrText;     // why the last failing call failed; not cleared on success
extern std::string LastOpenedFile;  // the name given to the last OpenFile ("" after a trapped error)
extern std::string OpenFailureCause; // why the last failing OpenFile failed, in the system's words

// Opens `name` (a stored-form path, see platform::Paths) in `mode` (FileOpenMode 1 to 4) under
// a new number in FileNum. Modes 1 and 2 need an existing regular file ("Can't find <name>").
bool OpenFile(const std::string& name, int mode);

// Closes a file; a number that is not open (or no longer open) is left alone.
void CloseFile(int number);

// Appends the next byte of a file opened in mode 1 to `text`. On failure `text` is emptied.
bool GetBinaryChar(int number, std::string& text);

// Completes a relative `name` with the folder of `base` (the path of a file). A name with a
// drive letter, a "\\server" share, or a leading "/" (a host path) is complete already. A name
// with one leading backslash is taken from the base folder too, not from the root of a drive.
bool GetCompletePath(std::string& name, const std::string& base);

// FullPath = `path` up to and including its last separator ("\" or "/").
bool CheckPath(const std::string& path);

// FullPath = the part of `path` after its last separator (all of it when there is none).
bool CheckFileName(const std::string& path);
