#pragma once
#include <string>

// Texts of trapped errors as the download tool's handlers show them. Call inside a catch block:
// each names the exception being handled by its run-time error number and description.

// `before` + number + `between` + description, for instance ("", ": ") gives "13: Type mismatch"
// and ("Error Number ", "  ") gives "Error Number 13  Type mismatch".
std::string trappedErrorLine(const std::string& before, const std::string& between);

// The common report of a handler: shows "<number>: <description>", then `ownText`, and sets
// Abort.
void reportTrappedError(const std::string& ownText);
