/*
 * Checks that generalDateText writes a broken-down local time as month/day/year without leading
 * zeros, followed by a twelve-hour clock with AM or PM. It also checks that nowGeneralDateText
 * matches the current local time.
 */
#include <gtest/gtest.h>


#include "platform/date_text.h"

TEST(DateText, GeneralDateShowsDateAndTwelveHourTime) {
    struct Case {
        int year, month, day, hour, minute, second;
        const char* text;
    };
    // Midnight must show as 12 AM and noon as 12 PM. Minutes and seconds keep two digits while the
    // hour does not.
    const Case cases[] = {
        {2024, 12, 5, 14, 7, 9, "12/5/2024 2:07:09 PM"},
        {2025, 1, 31, 0, 0, 0, "1/31/2025 12:00:00 AM"},
        {2025, 7, 4, 12, 30, 59, "7/4/2025 12:30:59 PM"},
        {1999, 10, 10, 9, 5, 0, "10/10/1999 9:05:00 AM"},
    };
    for (const Case& c : cases) {
        std::tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        EXPECT_EQ(platform::generalDateText(local), c.text);
    }
    auto localText = [](std::time_t at) {
        std::tm local{};
        localtime_r(&at, &local);
        return platform::generalDateText(local);
    };
    // Reading the clock before and after the call lets the check pass even if a second ticks over
    // while it runs.
    const std::time_t before = std::time(nullptr);
    const std::string now = platform::nowGeneralDateText();
    const std::time_t after = std::time(nullptr);
    EXPECT_TRUE(now == localText(before) || now == localText(after)) << now;
}
