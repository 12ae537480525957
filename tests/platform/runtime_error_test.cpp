/*
 * Checks that trappedErrorText builds a heading, an error number and its description, either from
 * the exception being handled or from a given number. It also checks that errno values map to the
 * system's file and socket error numbers.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/runtime_error.h"
#include "platform/win_error.h"

#include <cerrno>

TEST(RuntimeError, TrappedTextsHaveHeadingNumberAndDescription) {
    struct Case {
        std::exception_ptr error;
        std::string text;
    };
    // Each standard exception maps to one fixed number. A RuntimeError keeps its own number, and a
    // description given with it replaces the built-in one.
    const Case cases[] = {
        {std::make_exception_ptr(platform::RuntimeError(53)), "clsX, Open Error: 53 File not found"},
        {std::make_exception_ptr(std::out_of_range("x")), "clsX, Open Error: 9 Subscript out of range"},
        {std::make_exception_ptr(std::overflow_error("x")), "clsX, Open Error: 6 Overflow"},
        {std::make_exception_ptr(std::invalid_argument("x")), "clsX, Open Error: 13 Type mismatch"},
        {std::make_exception_ptr(std::bad_alloc()), "clsX, Open Error: 7 Out of memory"},
        {std::make_exception_ptr(platform::RuntimeError(-2147190504, "Invalid baud rate")),
         "clsX, Open Error: -2147190504 Invalid baud rate"},
    };
    for (const auto& c : cases) {
        try {
            std::rethrow_exception(c.error);
        } catch (...) {
            // Called inside the catch block, so the exception being handled is the one just
            // rethrown.
            EXPECT_EQ(platform::trappedErrorText("clsX, Open Error: "), c.text);
        }
    }
    // With a number given, no exception is needed and that number's own description is used.
    EXPECT_EQ(platform::trappedErrorText("h ", 62), "h 62 Input past end of file");
    EXPECT_EQ(platform::trappedErrorText("h ", 11), "h 11 Division by zero");
}

TEST(WinError, ErrnoMapsToTheSystemsNumbers) {
    // EACCES and EWOULDBLOCK both give 5.
    const std::pair<int, int> files[] = {{ENOENT, 2}, {EACCES, 5}, {EWOULDBLOCK, 5}, {EBADF, 6},
                                         {EIO, 31},   {EINVAL, 87}, {ECANCELED, 995}, {ENODEV, 1167}};
    for (const auto& [errnoValue, code] : files)
        EXPECT_EQ(platform::winErrorFromErrno(errnoValue), code) << errnoValue;
    // EINVAL gives 87 above but 10022 here: the socket mapping is separate from the file one.
    const std::pair<int, int> sockets[] = {{EINVAL, 10022},       {ENOTSOCK, 10038},  {EADDRINUSE, 10048},
                                           {EADDRNOTAVAIL, 10049}, {ECONNRESET, 10054}, {ENOTCONN, 10057},
                                           {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061}};
    for (const auto& [errnoValue, code] : sockets)
        EXPECT_EQ(platform::wsaErrorFromErrno(errnoValue), code) << errnoValue;
}
