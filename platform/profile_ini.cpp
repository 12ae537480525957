/*
 * Reads and writes ini files by loading the whole file as a list of lines, each keeping the line
 * end it had, so lines a write leaves alone go back byte for byte. Every public call rereads the
 * file through readLines, and only the path is kept between calls. findSection and findKey locate
 * the first case-insensitive match, keyAndValue and cleanValue turn a line into a key and a value,
 * and cut applies the caller's buffer limit. Writers edit the list in memory, placing new lines
 * with appendPoint and terminatePrevious, and hand the joined bytes to replaceFileContents.
 */
#include "platform/profile_ini.h"

#include <fstream>
#include <algorithm>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/file_replace.h"
#include "platform/text_util.h"

namespace platform {

namespace {

// Only lines written anew get this end; existing lines keep theirs.
constexpr const char* kLineEnd = "\r\n";

// One line of the file: its text and the line end that followed it ("" on an unterminated last line).
struct Line {
    std::string text;
    std::string end;
};

using Lines = std::vector<Line>;

// The lines of the section: the header's index and one past its last line.
struct SectionSpan {
    size_t header;
    size_t end;
};

std::optional<std::string> readFile(const std::string& path) {
    // Binary mode lets '\r' reach splitLines as it is; a file that cannot be opened gives nullopt.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// "\r\n" is one line end, and a lone '\r' or '\n' is one too: "a\r\nb\rc" gives {"a","\r\n"},
// {"b","\r"}, {"c",""}. Empty input gives no lines.
Lines splitLines(const std::string& bytes) {
    Lines lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t stop = bytes.find_first_of("\r\n", start);
        if (stop == std::string::npos) {
            lines.push_back({bytes.substr(start), ""});
            break;
        }
        const size_t endLength = (bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n') ? 2 : 1;
        lines.push_back({bytes.substr(start, stop - start), bytes.substr(stop, endLength)});
        start = stop + endLength;
    }
    return lines;
}

// Concatenates text and end for each line, so joinLines(splitLines(b)) gives b back.
std::string joinLines(const Lines& lines) {
    std::string bytes;
    for (const Line& line : lines)
        bytes += line.text + line.end;
    return bytes;
}

bool isComment(const Line& line) {
    const std::string_view text = trimBlanks(line.text);
    return !text.empty() && text.front() == ';';
}

bool isBlank(const Line& line) {
    return trimBlanks(line.text).empty();
}

// The name of a "[name]" header line; nullopt for any other line.
std::optional<std::string_view> sectionName(const Line& line) {
    const std::string_view text = trimBlanks(line.text);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    const std::string_view inner = text.substr(1);
    return trimBlanks(inner.substr(0, inner.find(']')));
}

// The trimmed key and raw value of a "key=value" line; nullopt for comments and lines without '='.
std::optional<std::pair<std::string_view, std::string_view>> keyAndValue(const Line& line) {
    if (isComment(line))
        return std::nullopt;
    const std::string_view text = line.text;
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return std::make_pair(trimBlanks(text.substr(0, equals)), text.substr(equals + 1));
}

// A stored value as it is read: trimmed, one pair of enclosing quotes (" or ') dropped.
std::string cleanValue(std::string_view raw) {
    std::string_view value = trimBlanks(raw);
    // Quotes are dropped only in pairs of one kind; a lone '"' or "'x\"" stays as it is.
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// The span ends at the next header or at the file's end; a later section of the same name is never
// looked at.
std::optional<SectionSpan> findSection(const Lines& lines, const std::string& section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (!name || !equalsIgnoringCase(*name, section))
            continue;
        size_t end = i + 1;
        while (end < lines.size() && !sectionName(lines[end]))
            ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> findKey(const Lines& lines, SectionSpan span, const std::string& key) {
    for (size_t i = span.header + 1; i < span.end; ++i) {
        const auto entry = keyAndValue(lines[i]);
        if (entry && equalsIgnoringCase(entry->first, key))
            return i;
    }
    return std::nullopt;
}

// Where a new line of the section goes: after its last line that is not blank, so blank lines
// that separate it from the next section stay after it.
size_t appendPoint(const Lines& lines, SectionSpan span) {
    size_t point = span.end;
    while (point > span.header + 1 && isBlank(lines[point - 1]))
        --point;
    return point;
}

// Gives the line before `index` a line end, so a line inserted there starts on its own line.
void terminatePrevious(Lines& lines, size_t index) {
    // Without this, a file whose last line "x=1" has no end would fuse it with an appended "[s]"
    // into "x=1[s]".
    if (index > 0 && lines[index - 1].end.empty())
        lines[index - 1].end = kLineEnd;
}

// A line break inside a name or value would split it and plant extra lines in the file.
bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string cut(std::string text, size_t bufferSize) {
    // Room for the terminator the system's buffer needs: 150 keeps 149 characters, and 0 keeps
    // none.
    const size_t limit = bufferSize == 0 ? 0 : bufferSize - 1;
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

Lines readLines(const std::string& path) {
    const auto bytes = readFile(path);
    // A missing file reads as no lines, so readers fall back to defaults and writers build the
    // file from nothing.
    return bytes ? splitLines(*bytes) : Lines{};
}

} // namespace

ProfileIni::ProfileIni(std::string path) : path_(std::move(path)) {}

std::string ProfileIni::getString(const std::string& section, const std::string& key,
                                  const std::string& defaultValue, size_t bufferSize) const {
    try {
        const Lines lines = readLines(path_);
        const auto span = findSection(lines, section);
        const auto index = span ? findKey(lines, *span, key) : std::nullopt;
        if (!index)
            return cut(defaultValue, bufferSize);
        // findKey matched this line through keyAndValue, so the optional is set.
        return cut(cleanValue(keyAndValue(lines[*index])->second), bufferSize);
    } catch (...) {
        // A failure gives "", not the default.
        return {};
    }
}

std::string ProfileIni::readBack(const std::string& value, size_t bufferSize) {
    try {
        return cut(cleanValue(value), bufferSize);
    } catch (...) {
        return {};
    }
}

std::vector<std::pair<std::string, std::string>> ProfileIni::sectionEntries(const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    try {
        const Lines lines = readLines(path_);
        const auto span = findSection(lines, section);
        if (!span)
            return entries;
        // Every keyed line counts, so a key written twice comes back twice.
        for (size_t i = span->header + 1; i < span->end; ++i)
            if (const auto entry = keyAndValue(lines[i]))
                entries.emplace_back(std::string(entry->first), cleanValue(entry->second));
    } catch (...) {
        entries.clear();
    }
    return entries;
}

std::vector<std::string> ProfileIni::sectionNames() const {
    std::vector<std::string> names;
    try {
        for (const Line& line : readLines(path_))
            if (const auto name = sectionName(line))
                names.emplace_back(*name);
    } catch (...) {
        names.clear();
    }
    return names;
}

bool ProfileIni::writeString(const std::string& section, const std::string& key, const std::string& value) {
    try {
        // Checked before the file is read, so a refused call writes nothing.
        if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
            return false;
        Lines lines = readLines(path_);
        // Key and value go in as given, without trimming or quoting; readBack shows how the value
        // will read.
        const Line entry{key + "=" + value, kLineEnd};
        if (const auto span = findSection(lines, section)) {
            if (const auto index = findKey(lines, *span, key)) {
                // Only the first match is replaced, now with a CRLF end; later lines with the same
                // key stay.
                lines[*index] = entry;
            } else {
                const size_t point = appendPoint(lines, *span);
                terminatePrevious(lines, point);
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(point), entry);
            }
        } else {
            // A new section goes at the file's end, after its last line has been given an end.
            terminatePrevious(lines, lines.size());
            lines.push_back({"[" + section + "]", kLineEnd});
            lines.push_back(entry);
        }
        return replaceFileContents(path_, joinLines(lines));
    } catch (...) {
        return false;
    }
}

bool ProfileIni::writeSection(const std::string& section, const std::vector<std::string>& newLines) {
    try {
        if (hasLineBreak(section))
            return false;
        Lines body;
        // Every line is checked before the file is read, so one line break refuses the whole
        // section.
        for (const std::string& text : newLines) {
            if (hasLineBreak(text))
                return false;
            body.push_back({text, kLineEnd});
        }
        Lines lines = readLines(path_);
        if (const auto span = findSection(lines, section)) {
            size_t first = span->header + 1;
            while (first < span->end && isComment(lines[first]))
                ++first;
            // The lines from just below the leading comments up to the closing blank lines go,
            // comments further down included.
            const size_t last = std::max(first, appendPoint(lines, *span));
            // When the header is the file's unterminated last line, it gets an end before the new
            // lines follow it.
            terminatePrevious(lines, first);
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                        lines.begin() + static_cast<std::ptrdiff_t>(last));
            // The new lines go in at the index where the old ones were erased.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first), body.begin(), body.end());
        } else {
            terminatePrevious(lines, lines.size());
            lines.push_back({"[" + section + "]", kLineEnd});
            lines.insert(lines.end(), body.begin(), body.end());
        }
        return replaceFileContents(path_, joinLines(lines));
    } catch (...) {
        return false;
    }
}

} // namespace platform
