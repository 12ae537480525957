/*
 * Sends every status line to one place: the KW page when KwMode is set (it wins over KwAsMode),
 * the Asian-font page when KwAsMode is set, else the main window's status list. Each page is made
 * by its factory on first use. Any failure there, a missing target included, becomes a numbered
 * "Display Error" line in the message box, or on standard error when no box is set.
 */
#include "console_line/console_line_writer.h"

#include <algorithm>
#include <cstdio>

#include "platform/runtime_error.h"

bool KwMode = false;
bool KwAsMode = false;

ConsoleOutputs& consoleOutputs() {
    static ConsoleOutputs outputs;
    return outputs;
}

void AddLineInPieces(StatusList& list, const std::string& line) {
    if (line.empty()) {
        list.AddItem("  ");
    } else {
        // A line longer than the list holds adds only the pieces that the trim below keeps.
        const size_t pieces = (line.size() + kConsolePieceLength - 1) / kConsolePieceLength;
        // Example: a 10000-character line makes 182 pieces, but only the last 149 are kept, since
        // the trim below leaves at most 149 items. Adding therefore starts at character 33 × 55 =
        // 1815.
        const size_t kept = std::min(pieces, static_cast<size_t>(kConsoleListLimit - 1));
        for (size_t p = (pieces - kept) * kConsolePieceLength; p < line.size(); p += kConsolePieceLength)
            list.AddItem(line.substr(p, kConsolePieceLength));
    }
    list.SetListIndex(list.ListCount() - 1);
    list.SetListIndex(-1);
    while (list.ListCount() >= kConsoleListLimit)
        list.RemoveItem(0);
    list.Refresh();
}

namespace {

// Creates the page through `create` only while none exists, and throws the object-variable-not-set
// error when there is still no page.
KwLinePage& pageFor(KwLinePage*& page, const std::function<KwLinePage*()>& create) {
    if (!page && create)
        page = create();
    if (!page)
        throw platform::RuntimeError(platform::kObjectVariableNotSet);
    return *page;
}

} // namespace

void DisplayLine(const std::string& line) {
    ConsoleOutputs& out = consoleOutputs();
    try {
        if (KwMode) {
            pageFor(out.KwForm, out.createKwForm).DisplayPageLine(line);
        } else if (KwAsMode) {
            pageFor(out.KwAsForm, out.createKwAsForm).DisplayPageLine(line);
        } else {
            if (!out.lstStatus)
                throw platform::RuntimeError(platform::kObjectVariableNotSet);
            AddLineInPieces(*out.lstStatus, line);
        }
    } catch (...) {
        const int number = platform::runtimeErrorNumber(std::current_exception());
        const std::string text = "Display Error " + std::to_string(number) + ": " +
                                 platform::runtimeErrorDescription(number);
        if (out.messageBox)
            out.messageBox(text);
        else
            std::fprintf(stderr, "%s\n", text.c_str());
    }
}
