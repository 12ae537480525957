/*
 * Maps error numbers to fixed description texts, and turns caught exceptions into those numbers
 * and into the text shown when an error is trapped. The description table is built once, on first
 * use, and any number not in it gets a generic text. runtimeErrorNumber rethrows an exception and
 * picks a number by its type. The two functions that build trapped-error text read the exception
 * now being handled, so they must be called from inside a catch block.
 */
#include "platform/runtime_error.h"

#include <cstring>
#include <map>
#include <new>
#include <system_error>

namespace platform {

namespace {
const std::map<int, std::string>& descriptions() {
    static const std::map<int, std::string> table = {
        {kInvalidProcedureCall, "Invalid procedure call or argument"},
        {kOverflow, "Overflow"},
        {kOutOfMemory, "Out of memory"},
        {kSubscriptOutOfRange, "Subscript out of range"},
        {kDivisionByZero, "Division by zero"},
        {kTypeMismatch, "Type mismatch"},
        {kBadFileNameOrNumber, "Bad file name or number"},
        {kFileNotFound, "File not found"},
        {kBadFileMode, "Bad file mode"},
        {kFileAlreadyOpen, "File already open"},
        {kDeviceIOError, "Device I/O error"},
        {kFileAlreadyExists, "File already exists"},
        {kDiskFull, "Disk full"},
        {kInputPastEndOfFile, "Input past end of file"},
        {kTooManyFiles, "Too many files"},
        {kPermissionDenied, "Permission denied"},
        {kPathFileAccessError, "Path/File access error"},
        {kPathNotFound, "Path not found"},
        {kObjectVariableNotSet, "Object variable or With block variable not set"},
        {kKeyAlreadyAssociated, "This key is already associated with an element of this collection"},
        {kInvalidPicture, "Invalid picture"},
    };
    return table;
}
} // namespace

RuntimeError::RuntimeError(int number)
    : std::runtime_error(runtimeErrorDescription(number)), number_(number) {}

RuntimeError::RuntimeError(int number, const std::string& description)
    : std::runtime_error(description), number_(number) {}

// The message stays the table's description, and the strerror text is kept apart as systemReason,
// which trappedErrorReason prefers.
RuntimeError RuntimeError::fromSystem(int number, int systemError) {
    RuntimeError error(number);
    error.systemReason_ = std::strerror(systemError);
    return error;
}

std::string runtimeErrorDescription(int number) {
    const auto& table = descriptions();
    const auto found = table.find(number);
    return found != table.end() ? found->second : "Application-defined or object-defined error";
}

// RuntimeError is caught first so that it keeps its own number even though it derives from
// std::runtime_error. Every other standard exception maps by its category: std::filesystem_error,
// for one, is a system_error and so becomes kDeviceIOError. Any other type gives
// kInvalidProcedureCall.
int runtimeErrorNumber(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeError& e) {
        return e.number();
    } catch (const std::out_of_range&) {
        return kSubscriptOutOfRange;
    } catch (const std::length_error&) {
        return kSubscriptOutOfRange;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (const std::overflow_error&) {
        return kOverflow;
    } catch (const std::range_error&) {
        return kOverflow;
    } catch (const std::invalid_argument&) {
        return kTypeMismatch;
    } catch (const std::system_error&) {
        return kDeviceIOError;
    } catch (...) {
        return kInvalidProcedureCall;
    }
}

std::string trappedErrorText(const std::string& heading, int number) {
    // The heading is joined with no separator, so it must carry its own trailing space or
    // punctuation.
    return heading + std::to_string(number) + " " + runtimeErrorDescription(number);
}

std::string trappedErrorText(const std::string& heading) {
    const std::exception_ptr error = std::current_exception();
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeError& e) {
        // what() is used here rather than the table, so a description given to the two-argument
        // constructor shows in the text.
        return heading + std::to_string(e.number()) + " " + e.what();
    } catch (...) {
        return trappedErrorText(heading, runtimeErrorNumber(error));
    }
}

std::string trappedErrorReason() {
    const std::exception_ptr error = std::current_exception();
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeError& e) {
        if (!e.systemReason().empty())
            return e.systemReason();
    } catch (...) {
    }
    // This line is reached when the exception is not a RuntimeError or has no system reason. For
    // example, std::bad_alloc maps to kOutOfMemory and gives "Out of memory".
    return runtimeErrorDescription(runtimeErrorNumber(error));
}

} // namespace platform
