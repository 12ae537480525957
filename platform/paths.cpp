/*
 * Turns Windows-form paths from stored files into host paths, and finds the program folder. toHost
 * makes every separator '/', chooses a root (a drive or server folder from DeviceMap, "/"
 * otherwise, or the absolute base folder for a relative path) and passes the rest to resolveUnder.
 * That walks the components, resolves "." and ".." against what it has kept, and asks existingName
 * for a case-insensitive match wherever the name does not exist as written. programFolder reads
 * the <NAME>_HOME variable for the name set by setProgramName, else the executable's folder;
 * programNameLock guards that name and the start folder together.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/device_map.h"
#include "platform/text_util.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

std::mutex programNameLock;
std::string currentProgramName = "pelcor";
// The folder the program was started in, kept when it names itself.
std::string startFolder;

// Stops at one character so "/" stays "/"; "/opt/x//" gives "/opt/x".
std::string withoutTrailingSeparators(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Empty pieces are dropped, so "//a///b/" gives {"a", "b"}.
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t stop = slash == std::string::npos ? path.size() : slash;
        if (stop > start)
            parts.push_back(path.substr(start, stop - start));
        start = stop + 1;
    }
    return parts;
}

// The name in `folder` that `name` stands for: itself when it exists, else an existing name equal
// without regard to case (the first in sorted order when there are several).
std::optional<std::string> existingName(const std::string& folder, const std::string& name) {
    std::error_code error;
    // symlink_status makes a dangling link count as existing under its own name.
    if (fs::exists(fs::symlink_status(Paths::join(folder, name), error)))
        return name;
    std::optional<std::string> best;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string candidate = it->path().filename().string();
        // The smallest match in byte order wins, so the answer does not depend on directory order:
        // for "logo.bmp", "LOGO.BMP" beats "Logo.bmp".
        if (equalsIgnoringCase(candidate, name) && (!best || candidate < *best))
            best = std::move(candidate);
    }
    return best;
}

// `root` followed by the components of `rest`, each matched to an existing name where it can be.
std::string resolveUnder(const std::string& root, const std::string& rest) {
    struct Kept {
        std::string name;
        bool exists;
    };
    // The components chosen so far, each with whether it was found; current() rebuilds the path
    // from the root each time.
    std::vector<Kept> kept;
    auto current = [&] {
        std::string path = root;
        for (const Kept& part : kept)
            path = Paths::join(path, part.name);
        return path;
    };
    for (const std::string& part : components(rest)) {
        if (part == ".")
            continue;
        // ".." removes only a kept component, never the root: root "/mnt/c" with "\..\..\x" gives
        // "/mnt/c/x".
        if (part == "..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        // Below a name that does not exist nothing can, so the search stops there.
        const bool inExistingFolder = kept.empty() || kept.back().exists;
        const auto found = inExistingFolder ? existingName(current(), part) : std::nullopt;
        kept.push_back({found.value_or(part), found.has_value()});
    }
    return current();
}

} // namespace

std::string Paths::toHost(const std::string& windowsPath, const std::string& baseFolder) {
    try {
        if (windowsPath.empty())
            return {};
        std::string path = windowsPath;
        for (char& c : path)
            if (c == '\\')
                c = '/';
        // The server name runs from index 2 to the next slash: in "//srv/share/x" the slash is at
        // 5, giving "srv", and a mapped folder "/mnt/srv" gives resolveUnder("/mnt/srv",
        // "/share/x").
        if (path.starts_with("//")) {
            const size_t slash = path.find('/', 2);
            const std::string server = path.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
            const std::string folder = DeviceMap::serverFolder(server);
            if (folder.empty())
                return resolveUnder("/", path);
            return resolveUnder(withoutTrailingSeparators(folder),
                                slash == std::string::npos ? std::string() : path.substr(slash));
        }
        // Only an ASCII letter followed by ':' counts as a drive; "C:x" is taken as "x" under C's
        // folder.
        const bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                              ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
        if (hasDrive) {
            const std::string folder = DeviceMap::driveFolder(path[0]);
            return resolveUnder(folder.empty() ? "/" : withoutTrailingSeparators(folder), path.substr(2));
        }
        // The path is not empty here, since an empty one returned above.
        if (path.front() == '/')
            return resolveUnder("/", path);
        std::error_code error;
        const std::string base = baseFolder.empty() ? programFolder() : baseFolder;
        const fs::path absoluteBase = fs::absolute(base, error);
        // The whole joined path is resolved from "/", so ".." may climb above the base: base
        // "/opt/app" and "..\x" give "/opt/x". When the base cannot be made absolute it is used as
        // given.
        return resolveUnder("/", join(error ? base : absoluteBase.string(), path));
    } catch (...) {
        return {};
    }
}

std::string Paths::programFolder() {
    try {
        std::string variable;
        std::string base;
        {
            std::lock_guard<std::mutex> hold(programNameLock);
            // The lock is held only to copy the name and the start folder; "pelcor" gives
            // "PELCOR_HOME".
            variable = upperAscii(currentProgramName) + "_HOME";
            base = startFolder;
        }
        // A variable that is set but empty counts as unset.
        if (const char* home = std::getenv(variable.c_str()); home && *home) {
            const fs::path folder(home);
            if (folder.is_absolute())
                return withoutTrailingSeparators(home);
            std::error_code error;
            const fs::path from = base.empty() ? fs::current_path(error) : fs::path(base);
            // Start folder "/srv/run" with "../app/" gives "/srv/run/../app/", normalised to
            // "/srv/app/" and then trimmed to "/srv/app".
            return withoutTrailingSeparators((from / folder).lexically_normal().string());
        }
        std::error_code error;
        const fs::path executable = fs::read_symlink("/proc/self/exe", error);
        // An unreadable link gives "", which callers get as the program folder.
        return error ? std::string() : withoutTrailingSeparators(executable.parent_path().string());
    } catch (...) {
        return {};
    }
}

void Paths::setProgramName(const std::string& name) {
    std::error_code error;
    // The current folder is read before the lock is taken; when that read fails, the earlier start
    // folder stays.
    const std::string current = fs::current_path(error).string();
    std::lock_guard<std::mutex> hold(programNameLock);
    currentProgramName = name;
    if (!error)
        startFolder = current;
}

std::string Paths::programName() {
    std::lock_guard<std::mutex> hold(programNameLock);
    return currentProgramName;
}

std::string Paths::join(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (name.empty())
        return folder;
    // The folder's trailing slashes and the name's leading ones merge into one: join("/a/", "/b")
    // gives "/a/b", and join("/", "x") gives "/x" because the head is then empty.
    const size_t folderEnd = folder.find_last_not_of('/');
    const size_t nameStart = name.find_first_not_of('/');
    const std::string head = folderEnd == std::string::npos ? std::string() : folder.substr(0, folderEnd + 1);
    const std::string tail = nameStart == std::string::npos ? std::string() : name.substr(nameStart);
    return head + "/" + tail;
}

} // namespace platform
