#pragma once
#include <string>
#include <vector>

namespace sim {

// What the printer does when a request has come in.
enum class RuleAction {
    Answer,   // write the reply
    DropLink, // end the connection (a reset of the printer)
};

struct Rule {
    std::string request;
    RuleAction action = RuleAction::Answer;
    std::string reply;
    std::vector<size_t> chunks; // sizes of the writes the reply is split into; empty: one write
    int gapMs = 5;              // pause between two chunks

    // The reply cut into the writes it goes out as. Chunk sizes of 0 are skipped; bytes left
    // after the listed sizes go out as one last write; sizes beyond the reply are cut short.
    std::vector<std::string> replyWrites() const;
};

// Requests the printer knows and what it does for each, matched against a byte stream.
// Matching looks only at the bytes received since the last match, wherever the stream was cut
// into reads: feeding bytes one at a time finds the same rules, in the same order, as feeding
// them at once.
class RuleTable {
public:
    // Adds a rule, or replaces the one with the same request. A rule with an empty request is
    // ignored, since it would match everything.
    void set(Rule rule);

    // Appends `bytes` to `pending` (the stream's bytes since its last match) and returns the
    // rules they complete, in the order of completion. Where several requests end at the same
    // byte, the longest wins. `pending` keeps only the tail that could still begin a request.
    std::vector<Rule> take(std::string& pending, const std::string& bytes) const;

private:
    std::vector<Rule> rules_;
    size_t longestRequest_ = 0;
};

} // namespace sim
