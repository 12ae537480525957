// Fuzz target for the KW page's firmware-version read-out: the printer file's NUMDISP and D0n
// lines name the commands, the kind of display, the reply length and the part of the reply to
// show. The input holds the whole printer file (SuPrinters.ini), a zero byte, and then the
// printer's replies: each command written is answered with the next few pieces, or with
// nothing. The engine runs on a fake port in instant time. Each line shown holds a part of the
// response text as it stood, nothing is written that no line asked for, and the page never sends
// through the console.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/kw_console.h"
#include "console/kw_printer_actions.h"
#include "engine_state/port_state.h"
#include "fuzz/engine_workspace.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reply_input.h"
#include "platform/paths.h"
#include "tests/support/fake_port.h"

namespace {

// A printer that answers every command with the next pieces of the input.
class AnsweringPort : public testsupport::FakePort {
public:
    bool WriteComm(const std::string& sLine) override {
        const bool written = FakePort::WriteComm(sLine);
        if (written && replies)
            for (uint32_t pieces = replies->upTo(3); pieces > 0 && !replies->empty(); --pieces)
                arrive(replies->piece());
        return written;
    }

    ReplyInput* replies = nullptr;
};

// The console as the page sees it: port 1 selected, its response box the workspace's.
class PageConsole : public KwConsole {
public:
    explicit PageConsole(const RecordingResponseBox& box) : box_(box) {}

    int PortListIndex() override { return 0; }
    void SetCommandsLeft(int) override {}
    void SetCommandText(const std::string&) override {}
    void SetInCountText(const std::string&) override {}
    void SetFileText(const std::string&) override {}
    std::string ResponseText() override { return box_.Text(); }
    void AccessToSendCmd() override { check(false); }

private:
    const RecordingResponseBox& box_;
};

// Whether `line` is a label, two blanks and a part of `response` (the label may hold blanks).
bool showsPartOf(const std::string& line, const std::string& response) {
    for (size_t at = line.find("  "); at != std::string::npos; at = line.find("  ", at + 1))
        if (response.find(line.substr(at + 2)) != std::string::npos)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const InputFolder home("kw_version_readout_fuzz", "PELCOR_HOME");
    static EngineWorkspace workspace;
    platform::Paths::setProgramName("pelcor");

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t end = std::min(bytes.find('\0'), bytes.size());
    home.write("SuPrinters.ini", bytes.substr(0, end));
    const size_t repliesAt = std::min(end + 1, size);
    ReplyInput replies(data + repliesAt, size - repliesAt);

    auto port = workspace.freshEngine<AnsweringPort>();
    port->replies = &replies;
    PageConsole console(workspace.box);
    std::vector<std::string> lines;
    size_t readOut = 0; // lines that showed a part of a reply
    DisplayKwFirmwareVersion(console, [&](const std::string& line) {
        lines.push_back(line);
        if (showsPartOf(line, workspace.box.Text()))
            ++readOut;
    });
    // One line for each command that was answered, and at most one fault after them.
    check(lines.size() <= port->writes.size() + 1);
    check(readOut + 1 >= lines.size());
    check(readOut <= port->writes.size());
    PortCollection.clear();
    return 0;
}
