#include "console_line/console_line_writer.h"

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
        for (size_t p = 0; p < line.size(); p += kConsolePieceLength)
            list.AddItem(line.substr(p, kConsolePieceLength));
    }
    list.SetListIndex(list.ListCount() - 1);
    list.SetListIndex(-1);
    while (list.ListCount() >= kConsoleListLimit)
        list.RemoveItem(0);
    list.Refresh();
}

namespace {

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
