#pragma once
#include <sys/types.h>

#include <optional>

// The CPU time process `pid` has used so far, user and system together, in seconds; nothing when
// its /proc entry cannot be read.
std::optional<double> processCpuSeconds(pid_t pid);
