#pragma once
#include <cstdint>

// The modified Huffman code of one-dimensional Group 3 fax coding: terminating codes (runs 0 to
// 63) and make-up codes (runs 64 to 1728 in steps of 64), one table per colour, and the extended
// make-up codes (runs 1792 to 2560 in steps of 64), the same for both colours and in both tables.
// The end-of-line code is not in the tables.
//
// A table is looked up by the value of the bits read so far for one run (first bit most
// significant) and by their number.
inline constexpr int kCodeValues = 221;      // code values 0 to 220
inline constexpr int kWhiteShortest = 4;
inline constexpr int kWhiteLongest = 12;
inline constexpr int kBlackShortest = 2;
inline constexpr int kBlackLongest = 13;
inline constexpr int16_t kNotACode = -3;

// The run length that `length` bits of value `value` code for that colour, or kNotACode. A
// value above 220 at a length within the table raises run-time error 9; a length outside it
// gives kNotACode.
int16_t WhiteCode(uint32_t value, int length);
int16_t BlackCode(uint32_t value, int length);

// Run codes looked up by the next bits of the strip at once. The entry at index p of a colour's
// table is what reading the bits of p (first bit most significant) one by one gives: a run
// length, kEndOfLineCode (eleven or more zeros and a one; fill zeros before an end of line are
// taken) or kNotACode, with the number of bits that decided it. Bits are read until the colour's
// table above holds a code of that value and length; past its longest code, any value but 0 is
// kNotACode. An index of zeros alone decides nothing yet: kZerosCode, more zeros follow.
inline constexpr int16_t kEndOfLineCode = -2;
inline constexpr int16_t kZerosCode = -4;
// One bit more than the longest code, so that an index undecided is one of zeros alone.
inline constexpr int kWhiteIndexBits = 13;
inline constexpr int kBlackIndexBits = 14;

struct RunCode {
    int16_t result;
    uint8_t length;
};

const RunCode* WhiteRunCodes();  // 2^kWhiteIndexBits entries
const RunCode* BlackRunCodes();  // 2^kBlackIndexBits entries
