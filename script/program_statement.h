#pragma once
#include <array>
#include <string>

#include "script/program_language.h"

// One statement line being run: its five fields and the first error among its operands.
class ProgStatement {
public:
    ProgStatement(int port, const std::array<std::string, 5>& fields) : port_(port), fields_(fields) {}

    int port() const { return port_; }
    // Field n, 1 to 5 (field 1 is the keyword).
    const std::string& field(int n) const { return fields_.at(static_cast<size_t>(n - 1)); }

    // The value of field n. Every operand of the statement counts: ProgErrText keeps the first
    // conversion error, so a later operand that converts cleanly cannot hide it.
    ProgValue operand(int n) {
        ProgValue value = ConvToNumOrString(port_, field(n));
        if (firstError_.empty())
            firstError_ = ProgErrText;
        ProgErrText = firstError_;
        return value;
    }

    // The statement failed with a console line of its own and no error text.
    void fail() { failed_ = true; }
    bool failed() const { return failed_; }

private:
    int port_;
    std::array<std::string, 5> fields_;
    std::string firstError_;
    bool failed_ = false;
};

// The statements that open, close and invert skipping and loops.
void runIf(ProgStatement& statement);
void runElse(ProgStatement& statement);
void runEndIf(ProgStatement& statement);
void runWhile(ProgStatement& statement);
void runEndWhile(ProgStatement& statement);
