#pragma once
#include <string>

// What the two download tools' command-file targets share: the input run as a command file in a
// folder of the target's own, on fake time, the way the Send button runs it in Script mode.
//
// The run's files stay inside that folder, the program folder, which is emptied after each run:
// a line that names a file elsewhere finds nothing there, as if the file did not exist.
// A wait that gets no reply ends with its time-out test (in the download tool the main window's
// timer runs it), on a fake clock that moves to each deadline without real waiting. Loops of one input are bounded by their jumps back, and the operator
// presses Cancel once the run has yielded too often, so that every input ends. The properties
// checked afterwards hold for every file: nothing it opened is left open or waiting.
class CommandFileRun {
public:
    // Sets up the folder for the program `programName` ("tarvik", "kelvor"); `mainTimer`: the
    // program's main window runs the time-out test every 100 ms.
    CommandFileRun(const std::string& programName, bool mainTimer);
    ~CommandFileRun();
    CommandFileRun(const CommandFileRun&) = delete;
    CommandFileRun& operator=(const CommandFileRun&) = delete;

    // Runs `input` as a command file, with the download tool's defaults, against the printer
    // that the procedures in force reach.
    void run(const std::string& input);

private:
    std::string home_;
};
