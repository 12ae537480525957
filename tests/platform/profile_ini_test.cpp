/*
 * Checks ProfileIni, which reads and rewrites INI-style settings files by the rules spelled out in
 * the cases. Names match in any case, the first match wins, values are trimmed, one pair of
 * matching quotes is dropped, and reads are cut to the caller's buffer size less one. Writes
 * replace only the targeted key or section, keep the other lines and their endings, end written
 * lines with CRLF, and refuse any text holding a line break. The folder listing after each write
 * shows that no extra file is left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/profile_ini.h"
#include "tests/support/temp_folder.h"

using platform::ProfileIni;
using testsupport::TempFolder;

namespace {

// Holds 200 characters, longer than the default buffer of 150, so it exposes every cut.
const std::string kLong(200, 'v');

// The names in a folder, to show that a write leaves no stray file behind.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(ProfileIni, ReadsValuesByTheProfileRules) {
    struct Case {
        const char* what;
        std::optional<std::string> file; // nullopt: no file at all
        std::string section, key, defaultValue;
        // Counts room for a terminating character, so at most bufferSize - 1 characters come back:
        // 150 gives 149, 5 gives abcd, and 1 or 0 give an empty string.
        size_t bufferSize;
        std::string expected;
    };
    // Worked cases: quotes go before the cut, so "abcdef" with a buffer of 4 gives abc. A default
    // longer than the buffer is cut the same way. An empty value comes back empty rather than
    // being replaced by the default.
    const Case cases[] = {
        {"plain value", "[Port]\r\nBaud=9600\r\n", "Port", "Baud", "NONE", 150, "9600"},
        {"names match in any case", "[port]\r\nbAUD=9600\r\n", "PORT", "Baud", "NONE", 150, "9600"},
        {"first key wins", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "NONE", 150, "1"},
        {"first section wins", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "a", "k", "NONE", 150, "1"},
        {"key of a later section", "[A]\r\nk=1\r\n[B]\r\nk=2\r\n", "B", "k", "NONE", 150, "2"},
        {"blanks around names and value", "  [ A ]  \r\n\t k \t=  two words \t\r\n", "A", "k", "NONE", 150, "two words"},
        {"double quotes dropped", "[A]\r\nk= \" padded \" \r\n", "A", "k", "NONE", 150, " padded "},
        {"single quotes dropped", "[A]\r\nk='x'\r\n", "A", "k", "NONE", 150, "x"},
        {"only one pair dropped", "[A]\r\nk=\"\"x\"\"\r\n", "A", "k", "NONE", 150, "\"x\""},
        {"unbalanced quote kept", "[A]\r\nk=\"open\r\n", "A", "k", "NONE", 150, "\"open"},
        {"mixed quotes kept", "[A]\r\nk=\"x'\r\n", "A", "k", "NONE", 150, "\"x'"},
        {"lone quote kept", "[A]\r\nk=\"\r\n", "A", "k", "NONE", 150, "\""},
        {"'=' inside the value", "[A]\r\nk=a=b\r\n", "A", "k", "NONE", 150, "a=b"},
        {"empty value is not missing", "[A]\r\nk=\r\n", "A", "k", "NONE", 150, ""},
        {"LF lines", "[A]\nk=1\n[B]\nk=lf\n", "B", "k", "NONE", 150, "lf"},
        {"CR lines", "[A]\rk=1\r[B]\rk=cr", "B", "k", "NONE", 150, "cr"},
        {"mixed line ends", "[A]\r\nk=1\r[B]\nj=2\r\nk=mixed", "B", "k", "NONE", 150, "mixed"},
        {"comment line is no key", "[A]\r\n;k=hidden\r\n", "A", "k", "NONE", 150, "NONE"},
        {"indented comment", "[A]\r\n  ; k=hidden\r\nk=shown\r\n", "A", "k", "NONE", 150, "shown"},
        {"key before any section", "k=stray\r\n[A]\r\n", "A", "k", "NONE", 150, "NONE"},
        {"key of another section", "[A]\r\nk=1\r\n[B]\r\n", "B", "k", "NONE", 150, "NONE"},
        {"missing section", "[A]\r\nk=1\r\n", "Z", "k", "NONE", 150, "NONE"},
        {"missing file", std::nullopt, "A", "k", "NONE", 150, "NONE"},
        {"empty file", "", "A", "k", "NONE", 150, "NONE"},
        {"value cut to the buffer", "[A]\r\nk=" + kLong + "\r\n", "A", "k", "NONE", 150, kLong.substr(0, 149)},
        {"default cut to the buffer", "[A]\r\n", "A", "k", kLong, 150, kLong.substr(0, 149)},
        {"small buffer", "[A]\r\nk=abcdef\r\n", "A", "k", "NONE", 5, "abcd"},
        {"one-character buffer", "[A]\r\nk=abcdef\r\n", "A", "k", "NONE", 1, ""},
        {"no buffer", "[A]\r\nk=abcdef\r\n", "A", "k", "NONE", 0, ""},
        {"cut after the quotes go", "[A]\r\nk=\"abcdef\"\r\n", "A", "k", "NONE", 4, "abc"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // For the missing-file case only the path is built; write creates the file and returns its
        // path.
        const std::string path = c.file ? folder.write("set.ini", *c.file) : folder.file("set.ini");
        EXPECT_EQ(ProfileIni(path).getString(c.section, c.key, c.defaultValue, c.bufferSize), c.expected) << c.what;
    }
}

TEST(ProfileIni, DefaultBufferGivesAtMost149Characters) {
    TempFolder folder;
    const ProfileIni ini(folder.write("set.ini", "[A]\r\nk=" + kLong + "\r\n"));
    EXPECT_EQ(ini.getString("A", "k", "NONE").size(), 149u);
    EXPECT_EQ(ini.getString("A", "missing", kLong).size(), 149u);
}

TEST(ProfileIni, SectionEntriesInFileOrder) {
    TempFolder folder;
    // Only the first section named list counts, so third is absent. The comment and the line
    // without an equals sign are skipped, first is trimmed and unquoted, and second keeps all 200
    // characters instead of being cut to 149.
    const ProfileIni ini(folder.write("set.ini", "[Other]\nz=0\n[List]\n;note=x\n first = \"1\" \nno equals sign\n"
                                                 "second=" + kLong + "\n[list]\nthird=3\n"));
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ini.sectionEntries("LIST"), (Entries{{"first", "1"}, {"second", kLong}}));
    EXPECT_TRUE(ini.sectionEntries("Missing").empty());
    // A file that does not exist reads as an empty list.
    EXPECT_TRUE(ProfileIni(folder.file("none.ini")).sectionEntries("List").empty());
}

TEST(ProfileIni, WriteStringChangesOnlyItsKey) {
    struct Case {
        const char* what;
        std::optional<std::string> before; // nullopt: no file yet
        std::string section, key, value;
        std::string after;
    };
    // Traced: the replaced line takes CRLF while its neighbours keep LF, and the key is written in
    // the caller's spelling K. A new key lands after the section's last non-blank line. An
    // unterminated last line gets CRLF before anything is added.
    const Case cases[] = {
        {"replaced in place", "[A]\nk=1\nj=2\n[B]\nk=1\n", "a", "K", "9", "[A]\nK=9\r\nj=2\n[B]\nk=1\n"},
        {"first of two keys replaced", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "3", "[A]\r\nk=3\r\nk=2\r\n"},
        {"comments stay", "[A]\n;about k\nk=1\n;after k\n", "A", "k", "2", "[A]\n;about k\nk=2\r\n;after k\n"},
        {"appended before the blank lines", "[A]\nk=1\n\n\n[B]\nx=1\n", "A", "new", "v",
         "[A]\nk=1\nnew=v\r\n\n\n[B]\nx=1\n"},
        {"appended to an unterminated last line", "[A]\nk=1", "A", "new", "v", "[A]\nk=1\r\nnew=v\r\n"},
        {"appended to an empty section", "[A]\r\n[B]\r\n", "A", "k", "v", "[A]\r\nk=v\r\n[B]\r\n"},
        {"new section at the end", "[A]\nk=1\n", "C", "k", "v", "[A]\nk=1\n[C]\r\nk=v\r\n"},
        {"new section after an unterminated line", "[A]\nk=1", "C", "k", "v", "[A]\nk=1\r\n[C]\r\nk=v\r\n"},
        {"file created", std::nullopt, "C", "k", "v", "[C]\r\nk=v\r\n"},
        {"CR-only file keeps its other lines", "[A]\rk=1\r[B]\rk=2\r", "B", "k", "3", "[A]\rk=1\r[B]\rk=3\r\n"},
        {"value stored as given", "[A]\r\n", "A", "k", " \"q\" ", "[A]\r\nk= \"q\" \r\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = c.before ? folder.write("set.ini", *c.before) : folder.file("set.ini");
        ProfileIni ini(path);
        EXPECT_TRUE(ini.writeString(c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(TempFolder::read(path), c.after) << c.what;
        // Only set.ini remains, so the write leaves no extra file in the folder.
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"set.ini"}) << c.what;
    }
}

TEST(ProfileIni, WrittenValueReadsBack) {
    TempFolder folder;
    ProfileIni ini(folder.file("set.ini"));
    ASSERT_TRUE(ini.writeString("Port", "Name", "COM1"));
    ASSERT_TRUE(ini.writeString("Port", "Baud", "9600"));
    // Section and key match the earlier Name entry in another case, so this replaces that entry
    // rather than adding a second one.
    ASSERT_TRUE(ini.writeString("port", "name", "COM2"));
    EXPECT_EQ(ini.getString("PORT", "NAME", "NONE"), "COM2");
    EXPECT_EQ(ini.getString("Port", "Baud", "NONE"), "9600");

    // readBack foretells what a read of a written value gives.
    for (const std::string& value : {std::string("  padded  "), std::string("\"quoted, whole\""),
                                     std::string("'single'"), std::string("\"open"), kLong}) {
        ASSERT_TRUE(ini.writeString("Port", "Value", value));
        // readBack applies the read rules to a value: blanks are trimmed, one pair of quotes is
        // dropped and 149 characters are kept, so "  padded  " reads back as padded.
        EXPECT_EQ(ini.getString("Port", "Value", "NONE"), ProfileIni::readBack(value)) << value;
    }
    EXPECT_EQ(ProfileIni::readBack("\"quoted, whole\""), "quoted, whole");
    EXPECT_EQ(ProfileIni::readBack(kLong).size(), 149u);
}

TEST(ProfileIni, WriteSectionReplacesOnlyThatSection) {
    const std::string head = "; settings\r\n[Other]\nx=1\r\n;other note\n\n";
    const std::string tail = "[Last]\ry=2";
    struct Case {
        const char* what;
        std::string before;
        std::string section;
        std::vector<std::string> lines;
        std::string after;
    };
    // Traced: a comment right after the header and the blank line before the next section stay,
    // while the old keys and the comments among them go. Text after an unterminated header or last
    // line starts on a new CRLF line. Of two sections that differ only in case, only the first is
    // rewritten.
    const Case cases[] = {
        {"keys replaced, heading comment and closing blank line kept",
         head + "[Sec]\n;about Sec\nold=1\n;old note\nold2=2\n\n" + tail, "SEC", {"a=1", "b=2"},
         head + "[Sec]\n;about Sec\na=1\r\nb=2\r\n\n" + tail},
        {"emptied", head + "[Sec]\nold=1\n" + tail, "Sec", {}, head + "[Sec]\n" + tail},
        {"last section without a line end", head + "[Sec]\nold=1", "Sec", {"a=1"}, head + "[Sec]\na=1\r\n"},
        {"header alone at the end", head + "[Sec]", "Sec", {"a=1"}, head + "[Sec]\r\na=1\r\n"},
        {"missing section appended", head + tail, "New", {"a=1"}, head + tail + "\r\n[New]\r\na=1\r\n"},
        {"only the first of two same sections", "[S]\nk=1\n[s]\nk=2\n", "S", {"k=3"}, "[S]\nk=3\r\n[s]\nk=2\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = folder.write("set.ini", c.before);
        EXPECT_TRUE(ProfileIni(path).writeSection(c.section, c.lines)) << c.what;
        EXPECT_EQ(TempFolder::read(path), c.after) << c.what;
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"set.ini"}) << c.what;
    }
    TempFolder folder;
    ProfileIni created(folder.file("new.ini"));
    EXPECT_TRUE(created.writeSection("S", {"a=1"}));
    // With no file yet, writeSection creates one holding just the header and the lines.
    EXPECT_EQ(TempFolder::read(created.path()), "[S]\r\na=1\r\n");
}

TEST(ProfileIni, FailedWritesLeaveTheFileAsItWas) {
    TempFolder folder;
    const std::string original = "[A]\r\nk=1\r\n";
    ProfileIni ini(folder.write("set.ini", original));
    // A line break would plant a new key or section in the file.
    EXPECT_FALSE(ini.writeString("A", "k", "2\r\n[B]"));
    EXPECT_FALSE(ini.writeString("A", "k\n", "2"));
    EXPECT_FALSE(ini.writeString("A\r", "k", "2"));
    // One bad line in the list is enough to refuse the whole section.
    EXPECT_FALSE(ini.writeSection("A", {"a=1", "b=2\nc=3"}));
    EXPECT_FALSE(ini.writeSection("A\n", {"a=1"}));
    EXPECT_EQ(TempFolder::read(ini.path()), original);

    // A folder in the file's place cannot be replaced; no temporary file stays behind.
    folder.write("taken/inside", "x");
    EXPECT_FALSE(ProfileIni(folder.file("taken")).writeString("A", "k", "1"));
    EXPECT_FALSE(ProfileIni(folder.file("taken")).writeSection("A", {"k=1"}));
    // A path whose parent folder does not exist fails too, and that folder is not created.
    EXPECT_FALSE(ProfileIni(folder.file("missing/set.ini")).writeString("A", "k", "1"));
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"set.ini", "taken"}));
    EXPECT_EQ(TempFolder::read(folder.file("taken/inside")), "x");
}

TEST(ProfileIni, WriteKeepsPermissionsAndLinks) {
    TempFolder folder;
    const std::string real = folder.write("real.ini", "[A]\r\nk=1\r\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::filesystem::create_symlink(real, folder.file("link.ini"));
    // Writing through the symlink must update its target and leave the link itself in place.
    ASSERT_TRUE(ProfileIni(folder.file("link.ini")).writeString("A", "k", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.ini")));
    EXPECT_EQ(TempFolder::read(real), "[A]\r\nk=2\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    // The mask 07777 keeps the permission bits plus setuid, setgid and sticky, so this shows the
    // mode set above survives the rewrite.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}
