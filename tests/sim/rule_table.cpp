/*
 * Holds the request-to-reply rules and finds them in a byte stream that arrives in reads of any
 * size. RuleTable::take() keeps each stream's unmatched tail in a `pending` string the caller
 * owns. It repeatedly picks the rule whose request ends earliest and consumes the bytes up to that
 * end. Finally it trims `pending` to fewer bytes than the longest request. Rule::replyWrites()
 * turns a matched rule's reply into the separate writes it is sent as.
 */
#include "tests/sim/rule_table.h"

#include <algorithm>

namespace sim {

std::vector<std::string> Rule::replyWrites() const {
    std::vector<std::string> writes;
    size_t offset = 0;
    // A substr near the reply's end may return fewer than `size` bytes, so the offset advances by
    // what was taken. For example, 17 bytes with {10, 10, 10} gives 10 bytes, then 7, and then the
    // loop stops.
    for (const size_t size : chunks) {
        if (offset >= reply.size())
            break;
        if (size == 0)
            continue;
        writes.push_back(reply.substr(offset, size));
        offset += writes.back().size();
    }
    if (offset < reply.size())
        writes.push_back(reply.substr(offset));
    return writes;
}

void RuleTable::set(Rule rule) {
    if (rule.request.empty())
        return;
    // This also grows on a replacement and never shrinks, so the tail take() keeps never gets
    // shorter.
    longestRequest_ = std::max(longestRequest_, rule.request.size());
    for (Rule& existing : rules_) {
        if (existing.request == rule.request) {
            existing = std::move(rule);
            return;
        }
    }
    rules_.push_back(std::move(rule));
}

std::vector<Rule> RuleTable::take(std::string& pending, const std::string& bytes) const {
    std::vector<Rule> matched;
    // Bytes before `searchFrom` were searched already and completed nothing, so only requests
    // ending after it can be new.
    size_t searchFrom = pending.size();
    pending += bytes;
    for (;;) {
        const Rule* best = nullptr;
        size_t bestEnd = std::string::npos;
        for (const Rule& rule : rules_) {
            const size_t length = rule.request.size();
            // A match starting at or after `start` ends past `searchFrom`, so it uses at least one
            // new byte. With searchFrom 5 and a 3-byte request, start is 3 and the earliest end is
            // 6.
            const size_t start = searchFrom >= length ? searchFrom - length + 1 : 0;
            const size_t at = pending.find(rule.request, start);
            if (at == std::string::npos)
                continue;
            const size_t end = at + length;
            // bestEnd starts at npos, so a tie on the end can only happen once `best` is set.
            if (end < bestEnd || (end == bestEnd && length > best->request.size())) {
                best = &rule;
                bestEnd = end;
            }
        }
        if (!best)
            break;
        matched.push_back(*best);
        pending.erase(0, bestEnd);
        // Every byte left after bestEnd arrived in this call, so the whole rest must be searched.
        searchFrom = 0;
    }
    // A longer tail would hold a whole request that would already have matched. With a 4-byte
    // longest request, 3 bytes stay.
    const size_t keep = longestRequest_ > 0 ? longestRequest_ - 1 : 0;
    if (pending.size() > keep)
        pending.erase(0, pending.size() - keep);
    return matched;
}

} // namespace sim
