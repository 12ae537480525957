/*
 * Turns the exception being handled into its run-time error number and description, and gives
 * handlers a common report that shows that line and the handler's own text, then sets Abort.
 */
#include "dltool/trapped_error.h"

#include <exception>

#include "dltool/display.h"
#include "dltool/dl_globals.h"
#include "platform/runtime_error.h"

std::string trappedErrorLine(const std::string& before, const std::string& between) {
    const std::exception_ptr error = std::current_exception();
    int number = platform::runtimeErrorNumber(error);
    std::string description = platform::runtimeErrorDescription(number);
    try {
        // Rethrowing is the only way to see what the exception_ptr holds; any other exception type
        // keeps the description looked up by number.
        std::rethrow_exception(error);
    } catch (const platform::RuntimeError& e) {
        description = e.what(); // a number raised with a text of its own keeps that text
    } catch (...) {
    }
    return before + std::to_string(number) + between + description;
}

void reportTrappedError(const std::string& ownText) {
    Display(trappedErrorLine("", ": "));
    Display(ownText);
    Abort = true;
}
