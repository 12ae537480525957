#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/profile_ini.h"

// How the printer utility reads its ini values: through a 150-character buffer with the default
// "NONE". An empty value and any spelling of "none" both mean the key is not set.

// The value of `key`, or nothing when it is not set.
std::optional<std::string> readIniValue(const platform::ProfileIni& ini, const std::string& section,
                                        const std::string& key);

// Field `n` (from 1) of a comma-separated value, leading blanks dropped; "" when missing.
// Unlike a script's GetParameter, quotes do not hold commas and a leading comma opens an empty
// first field: stored port lines are read this way.
std::string iniField(const std::string& value, int n);

// The leading number of `text` (0 when it has none), rounded to the nearest integer with halves
// to even. Nothing when that does not fit in 16 bits. Unlike the script's leadingNumber this
// reading takes an exponent ("1E3"), as stored settings may hold one.
std::optional<int16_t> iniNumber(const std::string& text);

// The same number as a 32-bit value (a baud rate); nothing when it does not fit.
std::optional<int32_t> textNumber32(const std::string& text);
