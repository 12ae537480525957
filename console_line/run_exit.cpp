/*
 * Keeps one run's first failure in file-level state. Succeeded is never recorded, and the record
 * lasts until ForgetRunFailure clears it.
 */
#include "console_line/run_exit.h"

namespace {

RunExit recordedExit = RunExit::Succeeded;
std::string recordedReason;

} // namespace

void RecordRunFailure(RunExit exit, const std::string& reason) {
    if (exit == RunExit::Succeeded || recordedExit != RunExit::Succeeded)
        return;
    recordedExit = exit;
    recordedReason = reason;
}

RunExit RecordedRunExit() { return recordedExit; }

const std::string& RecordedRunFailure() { return recordedReason; }

void ForgetRunFailure() {
    recordedExit = RunExit::Succeeded;
    recordedReason.clear();
}
