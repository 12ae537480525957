#pragma once
#include <cstdint>

// The modified Huffman code of one-dimensional Group 3 fax coding: terminating codes (runs 0 to
// 63) and make-up codes (runs 64 to 1728 in steps of 64), one table per colour. The extended
// make-up codes (1792 and above) and the end-of-line code are not in the tables.
//
// A table is looked up by the value of the bits read so far for one run (first bit most
// significant) and by their number.
inline constexpr int kCodeValues = 221;      // code values 0 to 220
inline constexpr int kWhiteShortest = 4;
inline constexpr int kWhiteLongest = 9;
inline constexpr int kBlackShortest = 2;
inline constexpr int kBlackLongest = 13;
inline constexpr int16_t kNotACode = -3;

// The run length that `length` bits of value `value` code for that colour, or kNotACode. A
// value above 220 at a length within the table raises run-time error 9; a length outside it
// gives kNotACode.
int16_t WhiteCode(uint32_t value, int length);
int16_t BlackCode(uint32_t value, int length);
