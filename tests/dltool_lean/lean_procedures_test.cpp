/*
 * Checks that InstallLeanProcedures leaves no tool procedure entry empty. It then restores the
 * full procedure set so later tests start from the usual table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dltool/tool_procedures.h"
#include "dltool_lean/lean_procedures.h"
#include "tests/dltool/tool_procedure_entries.h"

namespace {

TEST(LeanProcedures, TheLeanBuildInstallsEveryEntry) {
    InstallLeanProcedures();
    EXPECT_EQ(emptyToolEntries(toolProcedures()), std::vector<std::string>{});
    toolProcedures() = fullToolProcedures();
}

} // namespace
