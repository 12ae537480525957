#pragma once
#include <cstdint>
#include <string>

#include "script/download_record.h"

// What the downloads share: naming the port, running a call, reading their files, and ending a
// record.

// "Port " and the port's number, as the downloads' lines name a port.
std::string portName(int port);

// One call of a download: starts it with `start` when none runs on the record (false when it
// cannot start), turns it to its abort state when `stop` is set and runs its steps with `step`.
template <typename Start, typename Step>
bool runDownload(DownloadRecord& record, bool stop, int16_t abortState, Start&& start, Step&& step) {
    if (!record.Active && !start())
        return false;
    if (stop)
        record.State = abortState;
    return step();
}

// The next `count` bytes of an open binary file. A file that ends first raises run-time error 62
// (Input past end of file), for the caller's error trap.
std::string readFileBlock(int fileNumber, int64_t count);

// Up to `limit` bytes of an open binary file, read one at a time until it ends. A byte that
// cannot be read ends the reading with `failed` set, FileErrText saying why and nothing returned.
std::string readFileBytes(int fileNumber, int64_t limit, bool& failed);

// Closes the record's file and marks the download as no longer running.
void closeDownload(DownloadRecord& record);

// The line a download shows for the error being handled: `heading`, the error number with one
// leading blank, ": " and the description. Call inside a catch block.
std::string downloadErrorLine(const std::string& heading);
