#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

// What the fuzz targets share: their check and the file each input is written to.

// A property that must hold for every input; a failure stops the run where the fuzzer sees it.
inline void check(bool holds) {
    if (!holds)
        __builtin_trap();
}

// The file at `path` holds `bytes` and nothing else.
inline void writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr);
    check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    std::fclose(file);
}

// A file of our own in the temporary folder, named from `prefix`, that each input is written
// to; removed when the run ends.
class InputFile {
public:
    explicit InputFile(const std::string& prefix) {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
        const int fd = mkstemp(name.data());
        check(fd >= 0);
        close(fd);
        path_ = name;
    }
    ~InputFile() { std::remove(path_.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const { return path_; }

    // The file holds `bytes` and nothing else.
    void write(const std::string& bytes) const { writeFile(path_, bytes); }

private:
    std::string path_;
};
