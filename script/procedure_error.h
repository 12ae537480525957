#pragma once
#include <exception>
#include <string>

#include "platform/runtime_error.h"

// "<prefix><number>: <description>" for the exception being handled: the text that the text and
// file procedures leave in ParseErrText or FileErrText when they trap an error. Call inside a
// catch block.
inline std::string procedureErrorText(const std::string& prefix) {
    const int number = platform::runtimeErrorNumber(std::current_exception());
    return prefix + std::to_string(number) + ": " + platform::runtimeErrorDescription(number);
}
