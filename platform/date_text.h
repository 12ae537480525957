#pragma once
#include <ctime>
#include <string>

namespace platform {

// The system's general date format for a local date and time: month/day/year, then the time
// with hours 1 to 12 and AM or PM ("12/5/2024 2:07:09 PM"). The time is always given.
std::string generalDateText(const std::tm& local);

// The current local date and time in that format.
std::string nowGeneralDateText();

} // namespace platform
