#pragma once
#include <string_view>

// Walks the fields of a line as GetParameter numbers them. A field loses its leading blanks and
// keeps its trailing ones; a field that opens with quoted text runs through the closing quote,
// so delimiters inside the quotes do not end it. One delimiter at the very start of the line is
// skipped, and blanks between fields never make a field of their own, so a run of blanks
// counts as one delimiter when the delimiter is a blank. Two other delimiters side by side
// enclose an empty field. (The port manager's iniField splits stored port lines without the
// quote and leading-delimiter rules.)
class FieldCursor {
public:
    FieldCursor(std::string_view line, char delimiter);

    // The current field; with `toEnd`, everything from its start to the end of the line.
    std::string_view field(bool toEnd = false) const;

    // Moves to the next field. False, with nothing left, when the line has no further field.
    bool next();

private:
    std::string_view rest_;
    char delimiter_;
};
