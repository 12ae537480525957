// Fuzz target for demo files: the input is a whole demo file, read as the console's demo frame
// reads it. Every key button must come with its script, and the panel can hold no more headings
// and keys than the file names.
#include <algorithm>
#include <cstdint>
#include <string>

#include "console/demo_file.h"
#include "console/printer_entry.h"
#include "console_line/console_line_writer.h"
#include "fuzz/dropped_lines.h"
#include "fuzz/fuzz_support.h"

namespace {

const InputFile& inputFile() {
    static const InputFile file("demo_file_fuzz");
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DroppedLines console;
    consoleOutputs().lstStatus = &console;
    const std::string content(reinterpret_cast<const char*>(data), size);
    inputFile().write(content);

    const DemoPanel panel = DemoFileReader(inputFile().path()).ReceiptDemo();
    check(panel.Keys.size() == panel.DemoScripts.size());
    // Each heading and key is named in a list of at most 149 characters, one comma apiece,
    // whatever counts the file gives; a key list belongs to a heading.
    const size_t commas = static_cast<size_t>(std::count(content.begin(), content.end(), ','));
    check(panel.Headings.size() <= commas && panel.Keys.size() <= commas * commas);
    if (panel.Headings.empty())
        check(panel.Keys.empty());

    ReadTypedIniType(inputFile().path());
    return 0;
}
