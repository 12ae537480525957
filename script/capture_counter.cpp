/*
 * Keeps the capture-file counter that all ports share and turns the first star of a capture name
 * into its four digits. InsertFileCount advances FileCount for each starred name it accepts.
 * DeleteCaptureFile looks one number ahead without moving the counter. presetFileCount stores the
 * number just before the wanted one, so that the next advance lands on it.
 */
#include "script/capture_counter.h"

#include <filesystem>

#include "engine_state/port_state.h"
#include "platform/paths.h"
#include "script/file_procedures.h"

int32_t FileCount = 0;
bool CounterPresetDone = false;

void resetCaptureCounter() {
    FileCount = 0;
    CounterPresetDone = false;
}

namespace {

constexpr int32_t kHighestCount = 9999;

} // namespace

size_t fileNameDot(const std::string& name) {
    const size_t separator = name.find_last_of("\\/");
    return name.find('.', separator == std::string::npos ? 0 : separator + 1);
}

int32_t NextFileCount(int32_t n) { return n >= kHighestCount ? 1 : n + 1; }

int32_t PrevFileCount(int32_t n) { return n <= 1 ? kHighestCount : n - 1; }

std::string counterDigits(int32_t n) {
    // A negative value is negated in unsigned arithmetic, so INT32_MIN does not overflow; only the
    // last four digits are kept, so 12345 gives "2345".
    uint32_t rest = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    std::string digits(4, '0');
    for (int i = 3; i >= 0; --i, rest /= 10)
        digits[i] = static_cast<char>('0' + rest % 10);
    return digits;
}

bool InsertFileCount(std::string& name) {
    const size_t star = name.find('*');
    if (star == std::string::npos)
        return true;
    const size_t dot = fileNameDot(name);
    // Example: "cap*.txt" passes with the star at 3 and the dot at 4; "*.txt" and "cap.*" are
    // refused, and so is a name with no dot.
    if (dot == std::string::npos || star == 0 || star > dot) {
        FileErrText = "Invalid * in capture file name " + name;
        return false;
    }
    FileCount = NextFileCount(FileCount);
    name.replace(star, 1, counterDigits(FileCount));
    return true;
}

void DeleteCaptureFile(const std::string& name, int port) {
    if (!isPortNumber(port))
        return;
    try {
        std::string target = name;
        const size_t star = target.find('*');
        if (star != std::string::npos) {
            const size_t dot = fileNameDot(target);
            if (dot != std::string::npos && star > dot)
                return;
            target.replace(star, 1, counterDigits(NextFileCount(FileCount)));
        }
        if (!GetCompletePath(target, PortRecord[port].ScriptFile))
            return;
        const std::string hostPath = platform::Paths::toHost(target);
        std::error_code error;
        if (!hostPath.empty() && std::filesystem::is_regular_file(hostPath, error))
            std::filesystem::remove(hostPath, error);
    } catch (...) {
        // Deleting a leftover capture file is a courtesy: nothing is reported.
    }
}

void presetFileCount(int32_t n) {
    if (CounterPresetDone)
        return;
    // Example: a preset of 1 stores 9999, so the next advance wraps to 1.
    FileCount = PrevFileCount(n);
    CounterPresetDone = true;
}
