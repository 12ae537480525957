/*
 * Tests RuleTable matching, rule replacement, the bound on pending bytes, Rule::replyWrites()
 * chunking and the hex helpers. The parameterized cases feed each stream whole, one byte per read,
 * and split at every position, and they require identical matches each way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sim/hex_bytes.h"
#include "tests/sim/rule_table.h"

namespace {

using sim::Rule;
using sim::RuleAction;
using sim::RuleTable;

// This dereferences without a check, so every literal here must be valid hex.
std::string hex(const char* text) { return *sim::bytesFromHex(text); }

RuleTable tableOf(const std::vector<std::string>& requests) {
    RuleTable table;
    for (const std::string& request : requests)
        table.set(Rule{request, RuleAction::Answer, "reply to " + sim::hexOf(request), {}, 0});
    return table;
}

std::vector<std::string> requestsOf(const std::vector<Rule>& rules) {
    std::vector<std::string> requests;
    for (const Rule& rule : rules)
        requests.push_back(sim::hexOf(rule.request));
    return requests;
}

struct MatchCase {
    const char* name;
    std::vector<std::string> requests;
    std::string stream;
    std::vector<std::string> expected; // requests matched, as hex, in order
};

class RuleMatching : public testing::TestWithParam<MatchCase> {};

// Whatever reads the stream is cut into, the same rules match in the same order.
TEST_P(RuleMatching, FindsTheSameRulesAtEveryReadBoundary) {
    const MatchCase& c = GetParam();
    const RuleTable table = tableOf(c.requests);

    std::string pending;
    EXPECT_EQ(requestsOf(table.take(pending, c.stream)), c.expected) << "one read";

    pending.clear();
    std::vector<Rule> byteByByte;
    for (const char b : c.stream)
        for (Rule& rule : table.take(pending, std::string(1, b)))
            byteByByte.push_back(rule);
    EXPECT_EQ(requestsOf(byteByByte), c.expected) << "one byte per read";

    // Every cut from after the first byte to before the last is tried, so each position where a
    // request can straddle two reads is covered.
    for (size_t cut = 1; cut < c.stream.size(); ++cut) {
        pending.clear();
        std::vector<Rule> twoReads = table.take(pending, c.stream.substr(0, cut));
        for (Rule& rule : table.take(pending, c.stream.substr(cut)))
            twoReads.push_back(rule);
        EXPECT_EQ(requestsOf(twoReads), c.expected) << "cut after byte " << cut;
    }
}

// In MatchedBytesAreUsedUp, the match at bytes 0..2 consumes its bytes, so the overlapping AA AA
// at 1..3 never matches. In EarlierEndWinsOverLongerRequest, 04 ends at byte 2, before 1D 04 01
// ends at byte 3, and consuming 04 leaves only 01. In the last case, one-byte reads trim pending
// to 1D 1D before 04 completes the request.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleMatching,
    testing::Values(
        MatchCase{"RequestAmongOtherBytes", {hex("1D 49 40 27")}, hex("00 1B 1D 49 40 27 0A"), {"1D 49 40 27"}},
        MatchCase{"NoRequest", {hex("1D 49 40 27")}, hex("1D 49 40 1D 49 27"), {}},
        MatchCase{"TwoRequestsInOrderOfCompletion",
                  {hex("1D 49 40 27"), hex("1D 49 40 A3")},
                  hex("1D 49 40 A3 1D 49 40 27"),
                  {"1D 49 40 A3", "1D 49 40 27"}},
        MatchCase{"RepeatedRequestAnsweredEachTime", {hex("10 04 01")}, hex("10 04 01 10 04 01"),
                  {"10 04 01", "10 04 01"}},
        MatchCase{"MatchedBytesAreUsedUp", {hex("AA AA")}, hex("AA AA AA"), {"AA AA"}},
        MatchCase{"LongestWinsAtTheSameEnd", {hex("FF"), hex("1D FF")}, hex("1D FF"), {"1D FF"}},
        MatchCase{"EarlierEndWinsOverLongerRequest", {hex("04"), hex("1D 04 01")}, hex("1D 04 01"), {"04"}},
        MatchCase{"RequestStartingInsideAnEarlierPartialOne", {hex("1D 1D 04")}, hex("1D 1D 1D 04"),
                  {"1D 1D 04"}}),
    [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST(RuleTable, LaterRuleForTheSameRequestReplacesTheEarlierAndEmptyRequestsAreIgnored) {
    RuleTable table;
    table.set(Rule{"Q", RuleAction::Answer, "first", {}, 0});
    table.set(Rule{"Q", RuleAction::Answer, "second", {}, 0});
    table.set(Rule{"", RuleAction::Answer, "everything", {}, 0});

    std::string pending;
    // Had the empty-request rule been kept, it would add matches beyond the single Q.
    const std::vector<Rule> matched = table.take(pending, "xQx");
    ASSERT_EQ(matched.size(), 1u);
    EXPECT_EQ(matched[0].reply, "second");
}

TEST(RuleTable, PendingBytesStayShorterThanTheLongestRequest) {
    const RuleTable table = tableOf({hex("1D 49 40 27"), hex("10 04 01")});
    std::string pending;
    // The longest request is 4 bytes, so 3 of the 1D bytes stay in pending.
    EXPECT_TRUE(table.take(pending, std::string(100000, '\x1D')).empty());
    EXPECT_EQ(pending.size(), 3u);
    // The last kept 1D joins the three new bytes into a full request.
    EXPECT_EQ(requestsOf(table.take(pending, hex("49 40 27"))), std::vector<std::string>{"1D 49 40 27"});
    // An empty read finds nothing and must not fail.
    EXPECT_TRUE(table.take(pending, "").empty());
}

TEST(Rule, ReplyIsCutIntoTheListedChunks) {
    const std::string reply = "0123456789ABCDEFG"; // 17 bytes
    struct Case {
        std::vector<size_t> chunks;
        std::vector<std::string> writes;
    } cases[] = {
        {{}, {reply}},
        {{5, 5, 7}, {"01234", "56789", "ABCDEFG"}},
        {{5}, {"01234", "56789ABCDEFG"}},                 // the rest goes out as one write
        {{0, 16, 0}, {"0123456789ABCDEF", "G"}},          // zero sizes are skipped
        {{10, 10, 10}, {"0123456789", "ABCDEFG"}},        // sizes beyond the reply are cut short
    };
    for (const Case& c : cases) {
        const Rule rule{"Q", RuleAction::Answer, reply, c.chunks, 0};
        EXPECT_EQ(rule.replyWrites(), c.writes) << testing::PrintToString(c.chunks);
    }
    // An empty reply gives no writes, even with a chunk size listed.
    EXPECT_TRUE((Rule{"Q", RuleAction::Answer, "", {3}, 0}.replyWrites().empty()));
}

TEST(HexBytes, ConvertsBothWays) {
    EXPECT_EQ(sim::bytesFromHex("1D 49 40 27"), std::string("\x1D\x49\x40\x27", 4));
    // Lower case, missing separators and a tab are all accepted.
    EXPECT_EQ(sim::bytesFromHex("1d4940a3\t00"), std::string("\x1D\x49\x40\xA3\x00", 5));
    EXPECT_EQ(sim::bytesFromHex(""), std::string());
    // An odd number of digits, a comma and a non-hex digit each make the conversion fail.
    EXPECT_EQ(sim::bytesFromHex("1D 4"), std::nullopt);
    EXPECT_EQ(sim::bytesFromHex("1D,49"), std::nullopt);
    EXPECT_EQ(sim::bytesFromHex("1G"), std::nullopt);
    // The output is upper case, with single spaces between bytes.
    EXPECT_EQ(sim::hexOf(std::string("\x00\xFF\x1D", 3)), "00 FF 1D");
    EXPECT_EQ(sim::hexOf(""), "");
}

} // namespace
