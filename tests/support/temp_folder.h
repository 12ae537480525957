#pragma once
#include <string>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with its contents at the end.
// Its name has no dots, so file-name rules that look for an extension are not misled.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Writes `bytes` to `name` inside the folder (creating sub-folders) and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // The whole content of a file, "" when it cannot be read.
    static std::string read(const std::string& path);

private:
    std::string path_;
};

} // namespace testsupport
