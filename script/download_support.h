#pragma once
#include <cstdint>
#include <string>

#include "script/download_record.h"

// What the downloads share: reading their files, and ending a record.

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
