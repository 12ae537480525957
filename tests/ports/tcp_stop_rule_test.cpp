/*
 * Table tests for the two decisions the TCP reader makes: what to do after a block arrives, and
 * how many bytes to ask for next. Each case gives the run counts, in the order numWait, blockSize,
 * count. It compares them with the counts and read-again flag returned by applyTcpStopRule, and
 * with the request size from tcpRequestSize. Both functions are called directly, with no socket or
 * thread.
 */
#include <gtest/gtest.h>

#include <climits>

#include "ports/port_interface.h"
#include "ports/tcp_stop_rule.h"

namespace {

// before and after are the run counts around one block; received is that block's length;
// portReadCount is the count the port reports at that moment.
struct RuleCase {
    const char* what;
    TcpRunCounts before;
    int32_t received;
    int32_t stopCode;
    int32_t portReadCount;
    TcpRunCounts after;
    bool readAgain;
};

} // namespace

// For example, code 2 with {10, 4, 8} and 2 bytes reaches 10 and stops with every counter at 0.
// The same case with the port now reporting 20 takes 20 as numWait and reads again. The last case
// would overflow if INT_MAX - 1 and 1024 were added, and expects count to wrap to 0 instead.
TEST(TcpStopRule, DecidesByStopCodeAfterEachBlock) {
    const RuleCase cases[] = {
        {"code 0 (a poll) stops after the first block", {10, 4, 0}, 4, 0, 10, {10, 4, 4}, false},
        {"code 1 stops and zeroes the run", {10, 4, 0}, 4, STOP_R, 10, {0, 0, 0}, false},
        {"code 2 goes on below the count", {10, 4, 0}, 4, STOP_R_NUM, 10, {10, 4, 4}, true},
        {"code 2 stops at the count, counters zeroed", {10, 4, 8}, 2, STOP_R_NUM, 10, {0, 0, 0}, false},
        {"code 2 stops when the count is passed", {10, 4, 8}, 4, STOP_R_NUM, 10, {0, 0, 0}, false},
        {"code 2 takes a count raised during the run", {10, 4, 8}, 2, STOP_R_NUM, 20, {20, 4, 10}, true},
        {"code 2 ends at once on a count lowered below what came", {10, 4, 4}, 4, STOP_R_NUM, 6, {0, 0, 0}, false},
        {"code 3 goes on below the count", {10, 4, 4}, 4, STOP_R_CONTINUE, 10, {10, 4, 8}, true},
        {"code 3 wraps the count at numWait and goes on", {10, 4, 8}, 2, STOP_R_CONTINUE, 10, {10, 4, 0}, true},
        {"code 3 ignores the port's count", {10, 4, 0}, 4, STOP_R_CONTINUE, 2, {10, 4, 4}, true},
        {"code 4 stops before the count", {10, 4, 0}, 4, STOP_R_FORCE, 10, {10, 4, 4}, false},
        {"code 4 at the count wraps it", {4, 4, 0}, 4, STOP_R_FORCE, 4, {4, 4, 0}, false},
        {"an unknown code stops", {10, 4, 0}, 1, 7, 10, {10, 4, 1}, false},
        {"a count near the 32-bit limit wraps instead of overflowing", {INT_MAX, 1024, INT_MAX - 1}, 1024,
         STOP_R_CONTINUE, INT_MAX, {INT_MAX, 1024, 0}, true},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TcpBlockOutcome outcome = applyTcpStopRule(c.before, c.received, c.stopCode, c.portReadCount);
        EXPECT_EQ(outcome.counts.numWait, c.after.numWait);
        EXPECT_EQ(outcome.counts.blockSize, c.after.blockSize);
        EXPECT_EQ(outcome.counts.count, c.after.count);
        EXPECT_EQ(outcome.readAgain, c.readAgain);
    }
}

// The request is the block size, or 1 when that is 0 or less, capped by the bytes still wanted and
// by kTcpReceiveBufferSize. It is 0 when nothing more is wanted; for example {100, 10, 95} asks
// for 5.
TEST(TcpStopRule, RequestSizeIsTheBlockOrWhatIsStillWantedWithinTheBuffer) {
    struct SizeCase {
        const char* what;
        TcpRunCounts counts;
        int32_t request;
    } const cases[] = {
        {"the block size", {100, 10, 0}, 10},
        {"what is still wanted when that is less", {100, 10, 95}, 5},
        {"block size 0 asks one byte at a time", {5, 0, 0}, 1},
        {"a negative block size asks one byte", {5, -3, 0}, 1},
        {"never more than the buffer", {5000, 2000, 0}, kTcpReceiveBufferSize},
        {"nothing wanted: no receive", {0, 10, 0}, 0},
        {"the count already reached: no receive", {4, 10, 4}, 0},
        {"a negative count wanted: no receive", {-1, 10, 0}, 0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tcpRequestSize(c.counts), c.request);
    }
}
