#pragma once
#include <string>

// How an unattended run (pelcor in auto mode, the download tools in automatic mode) ended: the
// program's exit status, and why when it failed. The parts of a program that decide a run's
// outcome record its failure here; the program's end turns the record into its exit status and
// a line on standard error. Interactive runs record nothing and end with 0.
enum class RunExit : int {
    Succeeded = 0,
    Failed = 1,          // stopped on an error: status mismatch, time-out, aborted download,
                         // trapped error, or nothing could be started
    FileNotOpened = 2,   // the script or command file could not be found or opened
    PortUnavailable = 3, // the port the run needs is missing or OFF
    AlreadyRunning = 4,  // another instance of the program runs: the job was not taken
};

// Records a failure; the first one recorded stands, later ones add nothing.
void RecordRunFailure(RunExit exit, const std::string& reason);

// The recorded failure, Succeeded when there is none.
RunExit RecordedRunExit();
const std::string& RecordedRunFailure();

// Forgets the record (a test between runs).
void ForgetRunFailure();
