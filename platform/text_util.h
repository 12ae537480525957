#pragma once
#include <string>
#include <string_view>

namespace platform {

// Small text helpers for names in files and paths. Only ASCII letters change case; other bytes
// (Latin-1 names included) compare as they are.

inline char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string lowerAscii(std::string text) {
    for (char& c : text)
        c = lowerAscii(c);
    return text;
}

inline std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

// The value of a hex digit (0-9, A-F, a-f); -1 for any other byte. (The simulated printer in
// the tests keeps a digit rule of its own, to stay apart from the programs it checks.)
inline int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A value or line as a message quotes it: whole up to 40 characters, else its first 40 and
// "..." to mark the cut, so that a line of thousands of characters cannot flood the message.
inline std::string excerpt(const std::string& text) {
    constexpr size_t kMostQuoted = 40;
    return text.size() <= kMostQuoted ? text : text.substr(0, kMostQuoted) + "...";
}

// `text` without leading and trailing blanks and tabs.
inline std::string_view trimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace platform
