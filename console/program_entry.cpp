/*
 * Helpers for main: an immediate exit, and the arguments joined into one command line.
 */
#include "console/program_entry.h"

#include <unistd.h>

#include <cstdio>

void endProcess(int code) {
    // _exit runs no atexit handlers or destructors, so stdio buffers are flushed first.
    std::fflush(nullptr);
    ::_exit(code);
}

std::string commandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}
