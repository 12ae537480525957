#pragma once
#include <optional>
#include <string>

// Keeps the download tool's files inside one folder from now on: OpenFile opens nothing outside
// it and the command-file lines that delete a file delete nothing outside it. Nothing limits
// them until this is called; a harness that runs arbitrary command files calls it, so that no
// line can reach a file of the machine's. Nothing is the program's own setting: no limit.
void LimitFilesToFolder(std::optional<std::string> folder);

// False when a limit is set and the host path `hostPath` lies outside its folder.
bool FileWithinLimit(const std::string& hostPath);
