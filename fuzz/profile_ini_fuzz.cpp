// Fuzz target for the ini reader and writer: the input is a whole ini file. Every key that the
// section listing shows must read back through getString as the listing gave it, and a write of
// one key or of one whole section must change that section alone, reading back as written.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/profile_ini.h"
#include "platform/text_util.h"

namespace {

using platform::ProfileIni;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Enough to see every value of an input whole.
constexpr size_t kWideBuffer = 1 << 16;
// Sections and keys looked at per input, so that a file of many short lines stays quick.
constexpr size_t kLookedAt = 32;

const char* const kNewSection = "FuzzNew";
const char* const kKey = "FuzzKey";
const char* const kValue = "fuzz value";
const std::vector<std::string> kSectionLines{"A=1", " b = '2' "};
const Entries kSectionEntries{{"A", "1"}, {"b", "2"}};

const InputFile& inputFile() {
    static const InputFile file("profile_ini_fuzz");
    return file;
}

// The entries of every listed section, by the name the listing gives.
std::vector<std::pair<std::string, Entries>> allSections(const ProfileIni& ini) {
    std::vector<std::pair<std::string, Entries>> sections;
    for (const std::string& name : ini.sectionNames())
        sections.emplace_back(name, ini.sectionEntries(name));
    return sections;
}

// The first key of each name reads as the listing shows it; a later key of the same name is
// hidden by the first.
void checkEntriesReadBack(const ProfileIni& ini, const std::string& section, const Entries& entries) {
    for (size_t i = 0; i < entries.size() && i < kLookedAt; ++i) {
        const std::string& key = entries[i].first;
        const auto first = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
            return platform::equalsIgnoringCase(entry.first, key);
        });
        check(ini.getString(section, key, "\x01", kWideBuffer) == first->second);
        check(ini.getString(section, key, "\x01") ==
              first->second.substr(0, ProfileIni::kIniBufSize - 1));
    }
}

// After a write into `target`, every other section lists as before and `target` lists `expected`.
void checkOnlyTargetChanged(const ProfileIni& ini,
                            const std::vector<std::pair<std::string, Entries>>& before,
                            const std::string& target, const Entries& expected) {
    for (const auto& [name, entries] : before) {
        if (platform::equalsIgnoringCase(name, target))
            check(ini.sectionEntries(name) == expected);
        else
            check(ini.sectionEntries(name) == entries);
    }
    check(ini.sectionEntries(target) == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    inputFile().write(content);
    ProfileIni ini(inputFile().path());

    const auto before = allSections(ini);
    for (size_t i = 0; i < before.size() && i < kLookedAt; ++i)
        checkEntriesReadBack(ini, before[i].first, before[i].second);

    // One key: replaced in place when the section has it, else appended to the section.
    const std::string target = before.empty() ? kNewSection : before.front().first;
    Entries expected = before.empty() ? Entries{} : before.front().second;
    const auto same = std::find_if(expected.begin(), expected.end(), [](const auto& entry) {
        return platform::equalsIgnoringCase(entry.first, kKey);
    });
    if (same != expected.end())
        *same = {kKey, kValue};
    else
        expected.emplace_back(kKey, kValue);
    check(ini.writeString(target, kKey, kValue));
    check(ini.getString(target, kKey, "") == kValue);
    checkOnlyTargetChanged(ini, before, target, expected);
    check(ini.sectionNames().size() == std::max<size_t>(before.size(), 1));

    // A whole section, written over the file as it came.
    inputFile().write(content);
    check(ini.writeSection(target, kSectionLines));
    checkOnlyTargetChanged(ini, before, target, kSectionEntries);

    // A line break in a name or value is refused and leaves the file alone.
    inputFile().write(content);
    check(!ini.writeString(target, kKey, "x\r\n[Planted]"));
    check(!ini.writeSection(target, {"x\ny"}));
    check(allSections(ini) == before);
    return 0;
}
