// Fuzz target for the program language: the input is a script of statement lines, read from a
// file the way the interpreter reads it (so WHILE loops re-read it), with its first line also
// standing as the printer's last answer for STAT and RESP. A budget of lines read ends loops.
#include <cstdint>
#include <string>

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "fuzz/dropped_lines.h"
#include "fuzz/fuzz_support.h"
#include "script/file_table.h"
#include "script/program_language.h"

namespace {

constexpr int kPort = 1;
constexpr int kLineBudget = 200;

const InputFile& scriptFile() {
    static const InputFile file("program_line_fuzz");
    return file;
}

bool holdsWord(const std::string& line, const char* word) { return line.find(word) != std::string::npos; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    scriptFile().write(input);

    static DroppedLines console;
    consoleOutputs().lstStatus = &console;
    VarTable = {};
    PortRecord = {};
    PortWork = {};
    ScriptRecord& script = portRecord(kPort);
    script.RecvText = input.substr(0, input.find('\n'));
    const int number = fileTable().open(scriptFile().path(), kTextInput);
    script.ScriptFileNum = number;

    int statements = 0;
    for (int read = 0; read < kLineBudget && !fileTable().atEnd(number); ++read) {
        const std::string line = fileTable().readLine(number);
        ++script.LineNumber;
        const bool skipping = script.SkipMode;
        if (skipping) {
            if (holdsWord(line, "WHILE"))
                ++script.SkippedWhiles;
            if (holdsWord(line, "ENDF") || holdsWord(line, "ELSE") || holdsWord(line, "ENDW"))
                script.SkipMode = false;
        }
        script.LineEndedSkip = skipping && !script.SkipMode;
        if (script.SkipMode)
            continue;
        ++statements;
        if (ProcessProgLine(kPort, line))
            check(ProgErrText.empty());
        check(script.Level >= 0 && script.Level <= 7);
        check(!VarTable[kPort] || VarTable[kPort]->size() <= static_cast<size_t>(statements));
    }
    fileTable().close(number);
    return 0;
}
