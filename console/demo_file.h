#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/profile_ini.h"

// Demo files: headings and function keys for the console's demo frame, each key sending a script.
//   [Section]        SName = the demo section
//   [<demo section>] NumHeadings = h,HeadingKey1,...,HeadingKeyh
//                    <heading key> = Caption,Left,Top,KeyID
//                    <KeyID> = k,ButtonKey1,...,ButtonKeyk
//                    <button key> = Caption,Left,Top,Script
// Left and Top are twips inside the frame (the number the field starts with). The keys of all
// headings share one numbering, in file order. A value counts as missing when it reads as the
// default "NONE"; a name missing from a list (a count larger than the list) names no key, never
// the key with the empty name.

// A heading label or a key button. A field that could not be taken is left unset, so the control
// keeps what it had.
struct DemoControl {
    std::optional<std::string> Caption;
    std::optional<double> Left;
    std::optional<double> Top;
};

struct DemoPanel {
    std::vector<DemoControl> Headings;    // lblHding, from 0
    std::vector<DemoControl> Keys;        // btnFcns, from 0
    std::vector<std::string> DemoScripts; // the script of each key
};

// Reads one demo file. Every fault is one console line; what was built before it stays.
class DemoFileReader {
public:
    explicit DemoFileReader(const std::string& file);

    // The whole demo: the demo section, then its headings and their keys.
    DemoPanel ReceiptDemo();

    // The headings named by a NumHeadings value, each with its keys. True when every heading was
    // built.
    bool ProcessSubSection(const std::string& headings);

    // The keys named by a key list value of `section`. True when every key was built.
    bool ProcessFcnKeys(const std::string& section, const std::string& keys);

private:
    std::optional<std::string> read(const std::string& section, const std::string& key) const;
    DemoControl takeControl(const std::string& line, const char* captionFault,
                            const char* leftFault, const char* topFault) const;

    platform::ProfileIni ini_;
    std::string DemoSection;
    DemoPanel panel_;
};
