#pragma once
#include <string>

// Numbers written into console lines and printed tickets the way the system writes a floating
// point number: at most 15 significant digits, no trailing zeros, "." as the decimal point, and
// the exponent form below 1E-4 and from 1E15 on.

// "3", "0.5", "-1.25", "1E-05".
std::string decimalText(double value);

// The same with a sign position first - a blank for zero and positive values, "-" for negative
// ones - and no 0 before the point: " 3", " .5", "-1.25".
std::string signedDecimalText(double value);
