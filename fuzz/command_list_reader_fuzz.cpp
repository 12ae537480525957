// Fuzz target for the reader of command-list files that the console's command frame and the KW
// page use: a whole file is read as they read it. Each fault is one line and ends the reading;
// every description has its record. The command-list editor reads the same files with the same
// splitting: the entries both readers took in before either met a fault are the same, and a file
// neither finds a fault in gives both the same list.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/command_list.h"
#include "console/command_list_editor.h"
#include "fuzz/fuzz_support.h"

namespace {

const InputFile& inputFile() {
    static const InputFile file("command_list_reader_fuzz");
    return file;
}

bool sameEntry(const std::string& description, const CommandRecord& record, const CommandListEntry& entry) {
    return description == entry.description && record.Command == entry.command && record.InCount == entry.inCount;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    inputFile().write(std::string(reinterpret_cast<const char*>(data), size));

    std::vector<std::string> faults;
    const CommandList list = ReadCommandList(inputFile().path(), [&](const std::string& line) { faults.push_back(line); });
    check(faults.size() <= 1);
    check(list.Descriptions.size() == list.CommandTable.size());

    std::vector<std::string> editorFaults;
    CommandListEditor editor(inputFile().path(), [&](const std::string& line) { editorFaults.push_back(line); });
    editor.DisplayConfigurationList();
    const std::vector<CommandListEntry>& entries = editor.entries();

    // The entry a reader stopped at may be half read.
    size_t common = std::min(list.Descriptions.size(), entries.size());
    if (!faults.empty() || !editorFaults.empty())
        common -= std::min<size_t>(common, 1);
    for (size_t i = 0; i < common; ++i)
        check(sameEntry(list.Descriptions[i], list.CommandTable[i], entries[i]));
    if (faults.empty() && editorFaults.empty())
        check(list.Descriptions.size() == entries.size());
    return 0;
}
