/*
 * Holds the run's first failure cause until ForgetRunFailureCause; later notes are dropped while
 * one is held.
 */
#include "dltool/run_failure.h"

#include "dltool/dl_globals.h"

namespace {

std::string cause;

} // namespace

void NoteRunFailure(const std::string& text) {
    if (cause.empty())
        cause = text;
}

const std::string& RunFailureCause() { return cause; }

void ForgetRunFailureCause() { cause.clear(); }

std::string PortFailure(const std::string& error) { return "port " + PortSetting + ": " + error; }
