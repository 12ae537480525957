// Fuzz target for command-list files: a whole file is loaded as the command-list editor loads it,
// and when the load is complete a new entry is inserted in front of the first and deleted again.
// A rewrite that goes ahead must keep every other entry as it was loaded.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/command_list_editor.h"

namespace {

void check(bool holds) {
    if (!holds)
        __builtin_trap();
}

// A file of our own that each input is written to, removed when the run ends.
struct InputFile {
    InputFile() {
        char name[] = "/tmp/command_list_fuzz_XXXXXX";
        const int fd = mkstemp(name);
        check(fd >= 0);
        close(fd);
        path = name;
    }
    ~InputFile() { std::remove(path.c_str()); }
    std::string path;
};

const std::string& inputFile() {
    static const InputFile file;
    return file.path;
}

const CommandListEntry kProbe{"Probe", "1B 40", "0"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(inputFile().c_str(), "wb");
    check(file != nullptr);
    check(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    std::vector<std::string> status;
    CommandListEditor editor(inputFile(), [&](const std::string& line) { status.push_back(line); });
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
