/*
 * Tests a lock file that tells a second holder another instance runs, until the first holder's
 * scope ends. A lock file that cannot be created makes no holder think another instance runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "program/instance_lock.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(InstanceLock, OnlyTheFirstHolderRunsUntilItEnds) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("pelcor.lock");
    {
        const InstanceLock first(path);
        EXPECT_FALSE(first.otherInstanceRuns());
        const InstanceLock second(path);
        EXPECT_TRUE(second.otherInstanceRuns());
    }
    const InstanceLock afterwards(path);
    EXPECT_FALSE(afterwards.otherInstanceRuns());
}

TEST(InstanceLock, ALockFileThatCannotBeMadeStopsNobody) {
    const InstanceLock lock("/nonexistent-folder/pelcor.lock");
    EXPECT_FALSE(lock.otherInstanceRuns());
}

} // namespace
