#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

// What the fuzz targets share: their check and the files each input is written to.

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

// The bytes of the file at `path`; "" when there is none.
inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

// A folder of our own in the temporary folder, named from `prefix`, for readers that take files
// of fixed names from a fixed place; removed with all it holds when the run ends. With
// `variable`, that environment variable names the folder for the whole run (PELCOR_HOME for the
// program folder of the printer utility, XDG_CONFIG_HOME for the settings store).
class InputFolder {
public:
    explicit InputFolder(const std::string& prefix, const char* variable = nullptr) {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
        check(mkdtemp(name.data()) != nullptr);
        path_ = name;
        if (variable)
            check(setenv(variable, path_.c_str(), 1) == 0);
    }
    ~InputFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    InputFolder(const InputFolder&) = delete;
    InputFolder& operator=(const InputFolder&) = delete;

    const std::string& path() const { return path_; }

    // The path of `name` (which may hold folders) inside the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // File `name` holds `bytes` and nothing else; its folders are made as needed.
    void write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path target = file(name);
        std::error_code ignored;
        std::filesystem::create_directories(target.parent_path(), ignored);
        writeFile(target.string(), bytes);
    }

private:
    std::string path_;
};
