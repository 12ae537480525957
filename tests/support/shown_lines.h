#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "console_line/console_line_writer.h"

namespace testsupport {

// The items a status list shows for `lines`: each line cut into pieces of `pieceLength`
// characters (the console's, unless the list has its own), an empty line as "  ". Tests compare a list with these pieces, never with whole
// lines, so that a line holding a path matches whatever the length of the temporary folder's
// name. (Joining the items back into lines could not tell a line of exactly 55 or 110
// characters from the start of a longer one, and would fail for one length of folder name.)
inline std::vector<std::string> shownPieces(const std::vector<std::string>& lines,
                                            size_t pieceLength = kConsolePieceLength) {
    std::vector<std::string> pieces;
    for (const std::string& line : lines) {
        if (line.empty())
            pieces.emplace_back("  ");
        for (size_t at = 0; at < line.size(); at += pieceLength)
            pieces.push_back(line.substr(at, pieceLength));
    }
    return pieces;
}

// Whether `line` is shown among `items`: its pieces, one after the other.
inline bool showsLine(const std::vector<std::string>& items, const std::string& line) {
    const std::vector<std::string> pieces = shownPieces({line});
    return std::search(items.begin(), items.end(), pieces.begin(), pieces.end()) != items.end();
}

} // namespace testsupport
