/*
 * Reads a demo file into a DemoPanel. ReceiptDemo finds the demo section and its NumHeadings
 * value. ProcessSubSection walks the heading keys, and for each heading ProcessFcnKeys walks the
 * key list named by that heading's fourth field. All three append to the one panel_, so headings,
 * keys and scripts come out in file order and the keys of all headings share one index. A fault
 * writes a console line and stops the walk, but whatever was already appended stays in panel_;
 * panel_ is not cleared here, so a second ReceiptDemo call appends after the first.
 */
#include "console/demo_file.h"

#include "console/count_field.h"
#include "console_line/console_line_writer.h"
#include "platform/paths.h"
#include "platform/runtime_error.h"
#include "script/number_text.h"
#include "script/parameter_splitter.h"

namespace {

const char* const kErrorHeading = "frmMain, Receipt Demo Error: ";
const char* const kInvalidFile = "Invalid Demo configuration file";
const char* const kInvalidLine = "Invalid line in Demo configuration file";

} // namespace

DemoFileReader::DemoFileReader(const std::string& file) : ini_(platform::Paths::toHost(file)) {}

std::optional<std::string> DemoFileReader::read(const std::string& section,
                                                const std::string& key) const {
    // A name missing from a list reads as empty: it names no key, so a count larger than its
    // list cannot take one empty-named key over and over.
    if (key.empty())
        return std::nullopt;
    // A key whose stored value is literally NONE reads as missing too, the same as an absent key.
    std::string value = ini_.getString(section, key, "NONE");
    if (value == "NONE")
        return std::nullopt;
    return value;
}

DemoControl DemoFileReader::takeControl(const std::string& line, const char* captionFault,
                                        const char* leftFault, const char* topFault) const {
    // Each field is taken on its own: a missing caption still lets Left and Top be read, and each
    // missing field writes only its own fault line.
    DemoControl control;
    control.Caption = commaField(1, line);
    if (!control.Caption)
        DisplayLine(captionFault);
    if (const std::optional<std::string> left = commaField(2, line))
        control.Left = leadingNumber(*left);
    else
        DisplayLine(leftFault);
    if (const std::optional<std::string> top = commaField(3, line))
        control.Top = leadingNumber(*top);
    else
        DisplayLine(topFault);
    return control;
}

DemoPanel DemoFileReader::ReceiptDemo() {
    try {
        const std::optional<std::string> name = read("Section", "SName");
        if (!name) {
            DisplayLine(kInvalidFile);
            return panel_;
        }
        DemoSection = *name;
        const std::optional<std::string> headings = read(DemoSection, "NumHeadings");
        if (!headings) {
            DisplayLine(kInvalidFile);
            return panel_;
        }
        ProcessSubSection(*headings);
    } catch (...) {
        DisplayLine(platform::trappedErrorText(kErrorHeading));
    }
    return panel_;
}

bool DemoFileReader::ProcessSubSection(const std::string& headings) {
    try {
        const std::optional<std::string> count = commaField(1, headings);
        if (!count)
            return false;
        // For "2,H1,H2", field 1 gives 2, so fields 2 and 3 name the heading keys. A count that
        // does not start with a number gives 0 and no headings. A count outside 16 bits throws,
        // and the catch below turns that into a console line.
        const int h = CountValueOrZero(*count);
        for (int i = 1; i <= h; ++i) {
            const std::optional<std::string> key = commaField(i + 1, headings);
            // A heading key missing from the list is skipped without a line, unlike a missing
            // button key in ProcessFcnKeys.
            if (!key)
                continue;
            const std::optional<std::string> line = read(DemoSection, *key);
            if (!line) {
                DisplayLine(kInvalidLine);
                return false;
            }
            panel_.Headings.push_back(takeControl(*line, "Invalid heading in configuration file",
                                                  "Invalid heading left position in configuration file",
                                                  "Invalid heading top position in configuration file"));
            const std::optional<std::string> keyId = commaField(4, *line);
            // After this line, the read below uses the empty key, which read() always answers as
            // missing, so a missing KeyID also shows kInvalidLine and stops the walk.
            if (!keyId)
                DisplayLine("Invalid KeyID in configuration file");
            const std::optional<std::string> keys = read(DemoSection, keyId.value_or(""));
            if (!keys) {
                DisplayLine(kInvalidLine);
                return false;
            }
            // A failure among the keys ends the whole heading walk; earlier headings and keys stay
            // in panel_.
            if (!ProcessFcnKeys(DemoSection, *keys))
                return false;
        }
        return true;
    } catch (...) {
        DisplayLine(platform::trappedErrorText(kErrorHeading));
        return false;
    }
}

bool DemoFileReader::ProcessFcnKeys(const std::string& section, const std::string& keys) {
    try {
        const std::optional<std::string> count = commaField(1, keys);
        if (!count)
            return false;
        const int k = CountValueOrZero(*count);
        for (int i = 1; i <= k; ++i) {
            const std::optional<std::string> key = commaField(i + 1, keys);
            const std::optional<std::string> line =
                key ? read(section, *key) : std::optional<std::string>();
            if (!line) {
                DisplayLine("Invalid button definition in Demo configuration file");
                return false;
            }
            panel_.Keys.push_back(takeControl(*line, "Invalid button caption in configuration file",
                                              "Invalid button left position in configuration file",
                                              "Invalid button top position in configuration file"));
            const std::optional<std::string> script = commaField(4, *line);
            if (!script)
                DisplayLine("Invalid Demo script file in configuration file");
            // An empty script is still pushed, so DemoScripts stays index-aligned with Keys.
            panel_.DemoScripts.push_back(script.value_or(""));
        }
        return true;
    } catch (...) {
        DisplayLine(platform::trappedErrorText(kErrorHeading));
        return false;
    }
}
