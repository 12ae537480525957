/*
 * Formats a broken-down local time as month/day/year and a 12-hour clock. The current time comes
 * from the system clock through localtime_r.
 */
#include "platform/date_text.h"

#include <cstdio>

namespace platform {

std::string generalDateText(const std::tm& local) {
    // Hour 0 shows as 12 AM, 12 as 12 PM, 13 as 1 PM.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:%02d %s", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, hour12, local.tm_min, local.tm_sec,
                  local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

std::string nowGeneralDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return generalDateText(local);
}

} // namespace platform
