/*
 * Finds a port's download record with a range check and gives a port's file and boot download
 * records one default path. A failure while setting it shows the trapped error line and clears
 * both paths.
 */
#include "script/download_record.h"

#include "console_line/console_line_writer.h"
#include "platform/runtime_error.h"
#include "script/trapped_line.h"

DownloadRecord& downloadRecord(PerPort<DownloadRecord>& records, int port) {
    if (!isPortNumber(port))
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
    return records[static_cast<size_t>(port)];
}

// An out-of-range port throws before either path is set. A failure after the first assignment
// clears both, so the two records never keep different paths.
void SetDefaultPath(int port, const std::string& path) {
    try {
        downloadRecord(FileDlRec, port).DefaultPath = path;
        downloadRecord(BootDlRec, port).DefaultPath = path;
    } catch (...) {
        DisplayLine(trappedLine("Internal Set Default Path Error", ": ", true));
        // The catch is also reached for an invalid port, whose index must not be used.
        if (isPortNumber(port)) {
            FileDlRec[static_cast<size_t>(port)].DefaultPath.clear();
            BootDlRec[static_cast<size_t>(port)].DefaultPath.clear();
        }
    }
}
