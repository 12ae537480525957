/*
 * Replaces a file's content through a sibling file that is renamed over the target.
 * replaceFileContents resolves a symbolic link to the file it leads to, has createSibling make a
 * new temporary in that file's folder, copies the old permission bits onto it, writes with
 * writeAll, syncs and closes it, then renames it over the target, unlinking it on any failure.
 */
#include "platform/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A rename over the link itself would replace the link with a plain file, so the file it leads to
// is renamed over instead; when resolving fails the path is used as given.
std::string resolvedTarget(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
        if (!error)
            return target.string();
    }
    return path;
}

// Creates a new file next to `target` with a name that does not exist yet; -1 when it cannot.
int createSibling(const std::filesystem::path& target, std::string& name) {
    static thread_local std::mt19937 random{std::random_device{}()};
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // Only a name clash (EEXIST) tries another name; any other error returns -1 at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = (folder / ("." + target.filename().string() + "-" + std::to_string(getpid()) + "-" +
                          std::to_string(random())))
                   .string();
        // O_EXCL fails when the name exists, so a file made by someone else is never opened and
        // overwritten.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool replaceFileContents(const std::string& path, const std::string& bytes) {
    try {
        const std::string target = resolvedTarget(path);
        std::string tempName;
        const int fd = createSibling(target, tempName);
        if (fd < 0)
            return false;
        // When the target does not exist yet, fchmod is skipped and the file keeps the mode it was
        // created with.
        struct stat old {};
        bool ok = true;
        if (::stat(target.c_str(), &old) == 0)
            ok = ::fchmod(fd, old.st_mode & 07777) == 0;
        ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0;
        // Close runs even after a failure so the descriptor is not kept open; its own result
        // counts too.
        ok = (::close(fd) == 0) && ok;
        ok = ok && ::rename(tempName.c_str(), target.c_str()) == 0;
        if (!ok)
            ::unlink(tempName.c_str());
        return ok;
    } catch (...) {
        return false;
    }
}

} // namespace platform
