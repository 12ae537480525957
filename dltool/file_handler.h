#pragma once
#include <cstdint>
#include <string>

#include "script/file_table.h"

// The download tool's file procedures: the one place where it opens files, the data file that
// [GET lines update, and the status file that gets one record per command-file run.

// The number OpenFile gives when a file did not open; no open file ever has it.
inline constexpr int16_t kFileNotOpened = 999;

// The tool's open files. Numbers run from 1 to 32767 and never take kFileNotOpened.
FileTable& downloadFiles();

// Opens `fileName` (a stored-form path, see platform::Paths) in `mode` (FileOpenMode: 1 binary
// read, 2 text read, 3 text append, 4 binary write). Modes 1 and 2 need an existing file. A
// failed attempt is tried again OpenRetries times in all, one second apart, after
// "Unable to open file, will try again in 1 sec."; Cancel during that wait lets one more attempt
// follow. An OpenRetries below 1 makes one attempt. Returns the file number, or kFileNotOpened.
int16_t OpenFile(const std::string& fileName, int16_t mode);

// Why the last OpenFile (or data-file write) failed, in the system's words ("No such file or
// directory").
std::string FileOpenFailureReason();

// Writes bytes to an open file. When the system refuses them the run-time error goes on, and
// its reason is kept for FileOpenFailureReason and NoteFileFailure.
void WriteToFile(int16_t fileNum, const std::string& bytes);

// Notes why a run stopped on one of its files (run_failure.h): "<what> <host path> could not be
// <failed>: <reason of the last failed open or write>".
void NoteFileFailure(const std::string& what, const std::string& fileName, const std::string& failed);

// Makes way for a file of `fileName` (a stored-form path) to be written anew. An existing regular
// file of that name is deleted (a link to one: the link). A character device (a printer node,
// /dev/null) is kept, to be written in place. A folder, a named pipe, a socket or a block device
// is neither deleted nor to be written: false, with the reason kept for NoteFileFailure.
bool MakeWayForNewFile(const std::string& fileName);

// Closes a file; a number that is not open is left alone.
void CloseFile(int16_t fileNum);

// Appends the next byte of a file opened in mode 1 to `text`; at the end of the file it does
// nothing. A number that is not open raises run-time error 52 for the caller's trap.
void ReadNextChar(int16_t fileNum, std::string& text);

// Appends "<date and time>, <DownloadID>, <lineText>, <value>" and CR LF to DataFile.
void UpdateDataFile(const std::string& lineText, const std::string& value);

// Appends one status record for a command-file run with the result code (kResultOk, ...) to
// StatusFile, with the hints of HintText that apply to a failed run. True when the whole record
// was written; a record that could not be opened or written sets Abort, and
// StatusRecordFailure() names the file and the system's reason.
bool WriteStatusRecord(int16_t result, const std::string& fileName);
std::string StatusRecordFailure();

// The text to print for one hint "(<scope>,<kind>,<when>)<text>" after a run with `result`, or ""
// when it does not apply. Scope ALL, VRN, EPS or PrinterModel; kind D (not OPOS), I (OPOS) or
// A (any); when T (time-out), S (status mismatch) or O (other error). The text ends at its first
// comma.
std::string ProcessErrorData(int16_t result, const std::string& hint);
