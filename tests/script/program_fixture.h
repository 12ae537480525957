#pragma once
#include <string>

#include "script/program_language.h"
#include "tests/script/engine_fixture.h"

// The engine fixture with the program language's variables and error text emptied before and
// after every test.
class ProgramTest : public EngineTest {
protected:
    ProgramTest() { resetProgramLanguage(); }
    ~ProgramTest() override { resetProgramLanguage(); }

    // "number:6", "text:AB", or "none" when the port has no variable of that name.
    static std::string variable(int port, const std::string& name) {
        const auto& table = VarTable.at(static_cast<size_t>(port));
        if (table) {
            for (const VarEntry& entry : *table)
                if (entry.Name == name)
                    return entry.IsText ? "text:" + entry.Text : "number:" + std::to_string(entry.Num);
        }
        return "none";
    }
};
