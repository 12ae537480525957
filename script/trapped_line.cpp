/*
 * Formats the handled exception's run-time error number and description after a heading.
 */
#include "script/trapped_line.h"

#include <exception>

#include "platform/runtime_error.h"

std::string trappedLine(const std::string& heading, const std::string& separator,
                        bool blankBeforeNumber) {
    const int number = platform::runtimeErrorNumber(std::current_exception());
    // Heading "X", separator ": " and the blank flag set give "X 6: " followed by the description.
    return heading + (blankBeforeNumber ? " " : "") + std::to_string(number) + separator +
           platform::runtimeErrorDescription(number);
}
