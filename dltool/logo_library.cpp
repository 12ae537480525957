/*
 * Loads the logo library each time MakeBmpFromLgo is called, looks up its converter function, and
 * passes it host forms of both paths. The library is closed again when the handle leaves scope.
 */
#include "dltool/logo_library.h"

#include <dlfcn.h>

#include <memory>

#include "dltool/setup_defaults.h"
#include "platform/paths.h"
#include "platform/runtime_error.h"

namespace {

constexpr const char* kLibraryFile = "libPictovar.so";

struct LibraryCloser {
    // This is the deleter of Library, so dlclose runs once the converter has returned, or when a
    // throw unwinds the call.
    void operator()(void* library) const { dlclose(library); }
};
using Library = std::unique_ptr<void, LibraryCloser>;

// The program folder's copy first, as the system looks beside the program before its own path.
Library openLibrary() {
    Library library(dlopen(platform::Paths::join(ProgramDirectory(), kLibraryFile).c_str(), RTLD_NOW));
    if (!library)
        library.reset(dlopen(kLibraryFile, RTLD_NOW));
    if (!library)
        throw platform::RuntimeError(platform::kFileNotFound, "File not found: Pictovar");
    return library;
}

} // namespace

int32_t MakeBmpFromLgo(const std::string& lgoFile, const std::string& bmpFile) {
    using Converter = int32_t (*)(const char*, const char*);
    const Library library = openLibrary();
    // The symbol is looked up by its exact name; a null result raises 453.
    const auto convert = reinterpret_cast<Converter>(dlsym(library.get(), "MakeBmpFromLgo"));
    if (!convert)
        throw platform::RuntimeError(453, "Can't find DLL entry point MakeBmpFromLgo in Pictovar");
    // Both paths are given to the library in host form.
    return convert(platform::Paths::toHost(lgoFile).c_str(), platform::Paths::toHost(bmpFile).c_str());
}
