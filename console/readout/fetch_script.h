#pragma once
#include <optional>
#include <string>

// The fetch script a definition file names in [QZTYPE] QZFILE.
struct FetchScript {
    bool named = false;              // the key is there (it does not read as the default "NONE")
    std::optional<std::string> path; // the name completed against the definition file's folder;
                                     // nothing when it is not named or does not complete
};

// Reads the fetch script of the definition file `defFile` (a stored path).
FetchScript ReadFetchScript(const std::string& defFile);
