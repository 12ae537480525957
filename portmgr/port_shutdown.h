#pragma once
#include <cstdint>

// The end of a program's port work: every write already handed to a port object goes out
// before its port is closed. Main thread only.

// Longest time the program waits at its end for writes still going out.
inline constexpr int64_t kEndDeliveryMs = 5000;

// Waits, serving the main thread's queue, until the port object of every line that is ON reports
// its last write complete or `boundMs` has passed, then closes every port object (which ends
// their reader threads). True when every write went out in time.
bool DeliverWritesAndClosePorts(int64_t boundMs = kEndDeliveryMs);
