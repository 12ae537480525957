#pragma once
#include <exception>
#include <stdexcept>
#include <string>

namespace platform {

// The run-time error numbers that the system's trapped-error messages show.
enum RuntimeErrorNumber : int {
    kInvalidProcedureCall = 5,
    kOverflow = 6,
    kOutOfMemory = 7,
    kSubscriptOutOfRange = 9,
    kDivisionByZero = 11,
    kTypeMismatch = 13,
    kBadFileNameOrNumber = 52,
    kFileNotFound = 53,
    kBadFileMode = 54,
    kFileAlreadyOpen = 55,
    kDeviceIOError = 57,
    kFileAlreadyExists = 58,
    kDiskFull = 61,
    kInputPastEndOfFile = 62,
    kTooManyFiles = 67,
    kPermissionDenied = 70,
    kPathFileAccessError = 75,
    kPathNotFound = 76,
    kObjectVariableNotSet = 91,
    kKeyAlreadyAssociated = 457,
    kInvalidPicture = 481,
};

// An error the system's own code raises to be trapped by the member's handler.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(int number);
    // An error a class raises with a number and text of its own (a refused property value).
    RuntimeError(int number, const std::string& description);
    // An error raised for a failed system call: `systemError` is its errno.
    static RuntimeError fromSystem(int number, int systemError);
    int number() const { return number_; }
    // The system's own words for the failed call ("No space left on device"); empty when the
    // error did not come from one.
    const std::string& systemReason() const { return systemReason_; }

private:
    int number_;
    std::string systemReason_;
};

// The description that goes with a run-time error number ("Subscript out of range").
std::string runtimeErrorDescription(int number);

// The run-time error number for a trapped exception: RuntimeError keeps its own, standard
// exceptions map to the nearest number (out_of_range 9, bad_alloc 7, overflow 6, ...).
int runtimeErrorNumber(const std::exception_ptr& error);

// "<heading><number> <description>", the form every trapped-error line takes.
std::string trappedErrorText(const std::string& heading, int number);

// The same for the exception being handled: call inside a catch block. A RuntimeError shows its
// own description.
std::string trappedErrorText(const std::string& heading);

// The words for the exception being handled: the system's own reason when a system call failed
// ("No space left on device"), else the description of its run-time error number. Call inside a
// catch block.
std::string trappedErrorReason();

} // namespace platform
