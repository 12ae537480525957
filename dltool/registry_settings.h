#pragma once
#include <cstdint>
#include <string>

// The download tool's registry reads. The tool only reads: nothing here writes a key or a value.

// What GetRegString gives for a value it cannot read; callers compare with it exactly.
inline constexpr const char* kRegistryMissing = "F9z";

// The one root the tool uses: the machine-wide settings, below "Software\".
inline constexpr int16_t kMachineSettingsRoot = 1;

// Where the tool's fall-back settings live (below the root).
inline constexpr const char* kUtilityKey = "OSTRA\\Varnel\\Utility";
inline constexpr const char* kMiscKey = "OSTRA\\Varnel\\Misc";
// Present when the maker's filter driver is installed.
inline constexpr const char* kFilterDriverKey = "VRN\\VRN FILTERDRIVER";

// The string value of keyPath under the root: "" for an empty value, kRegistryMissing when the
// root is not kMachineSettingsRoot or the key or the value cannot be read.
std::string GetRegString(int16_t root, const std::string& keyPath, const std::string& valueName);

// True when the key exists under the root.
bool RegKeyExists(int16_t root, const std::string& keyPath);

// The Debug button: shows the per-user settings KELVORComm, KELVORMode and KELVORStatus of the
// application "Brelat\Tallyqo", section "Utility", one line each; a missing value shows an
// empty line.
void ShowDebugSettings();
