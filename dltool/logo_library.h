#pragma once
#include <cstdint>
#include <string>

// The maker's logo-to-bitmap library, loaded by name: "libPictovar.so" from the program folder,
// else from the system's library path. Its one function converts a logo file into a bitmap file
// and answers 0 on success.
//
// When the library cannot be loaded this raises platform::RuntimeError 53
// ("File not found: Pictovar"); when it lacks the function, 453.
int32_t MakeBmpFromLgo(const std::string& lgoFile, const std::string& bmpFile);
