#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dltool/tool_procedures.h"
#include "tests/dltool/tool_procedure_entries.h"

namespace {

// tarvik starts with the download tool's own procedures in force.
TEST(ToolProcedures, TheDownloadToolInstallsEveryEntry) {
    EXPECT_EQ(emptyToolEntries(fullToolProcedures()), std::vector<std::string>{});
    EXPECT_EQ(emptyToolEntries(toolProcedures()), std::vector<std::string>{});
}

} // namespace
