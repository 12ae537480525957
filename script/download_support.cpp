/*
 * Helpers the download procedures share: naming a port, reading an open file through the file
 * table, ending a record and building the trapped error line.
 */
#include "script/download_support.h"

#include "platform/runtime_error.h"
#include "script/file_procedures.h"
#include "script/file_table.h"
#include "script/trapped_line.h"

std::string portName(int port) { return "Port " + std::to_string(port); }

std::string readFileBlock(int fileNumber, int64_t count) {
    // A count of zero or less asks for no bytes, so nothing short is possible and no error is
    // raised.
    const size_t wanted = static_cast<size_t>(count > 0 ? count : 0);
    std::string bytes = fileTable().read(fileNumber, wanted);
    if (bytes.size() < wanted)
        throw platform::RuntimeError(platform::kInputPastEndOfFile);
    return bytes;
}

std::string readFileBytes(int fileNumber, int64_t limit, bool& failed) {
    // Cleared first so success reads as false. For example, a limit of 3 on a 2-byte file returns
    // those 2 bytes with `failed` unset, and a limit of 0 returns nothing.
    failed = false;
    std::string bytes;
    while (static_cast<int64_t>(bytes.size()) < limit && !fileTable().atEnd(fileNumber)) {
        if (!GetBinaryChar(fileNumber, bytes)) {
            failed = true;
            return {};
        }
    }
    return bytes;
}

void closeDownload(DownloadRecord& record) {
    // The file is closed before the record stops counting as running.
    CloseFile(record.FileNumber);
    record.Active = false;
}

std::string downloadErrorLine(const std::string& heading) {
    return trappedLine(heading, ": ", true);
}
