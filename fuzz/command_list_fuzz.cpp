// Fuzz target for command-list files: a whole file is loaded as the command-list editor loads it,
// and when the load is complete a new entry is inserted in front of the first and deleted again.
// A rewrite that goes ahead must keep every other entry as it was loaded.
#include <cstdint>
#include <string>
#include <vector>

#include "console/command_list_editor.h"
#include "fuzz/fuzz_support.h"

namespace {

const InputFile& inputFile() {
    static const InputFile file("command_list_fuzz");
    return file;
}

const CommandListEntry kProbe{"Probe", "1B 40", "0"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    inputFile().write(std::string(reinterpret_cast<const char*>(data), size));

    std::vector<std::string> status;
    CommandListEditor editor(inputFile().path(), [&](const std::string& line) { status.push_back(line); });
    editor.DisplayConfigurationList();
    const std::vector<CommandListEntry> loaded = editor.entries();
    if (!status.empty() || loaded.empty())
        return 0;

    if (!editor.InsertKey(0, kProbe))
        return 0;
    // A count loses its trailing blanks once it is the last field of the value; nothing else
    // may change.
    std::vector<CommandListEntry> kept = loaded;
    for (CommandListEntry& entry : kept)
        entry.inCount.erase(entry.inCount.find_last_not_of(" \t") + 1);
    std::vector<CommandListEntry> expected = kept;
    expected.insert(expected.begin(), kProbe);
    check(editor.entries() == expected);
    check(editor.DeleteKey(0));
    check(editor.entries() == kept);
    return 0;
}
