#pragma once
// Number <-> text conversions and degree trigonometry. Their exact output shows in compiled
// files and controller commands, so each is fixed to the character.
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

// pi rounded to six decimals, over 180: every degree conversion of the machine uses it.
inline constexpr double kDegToRad = 0.017453294444444444;
inline constexpr double kPi6 = 3.141593;

double SinD(double degrees);
double CosD(double degrees);
// Direction of the vector from (x1, y1) to (x2, y2) in degrees, [0, 360).
double AngleOf(double x1, double y1, double x2, double y2);

// The leading number of a text: blanks, tabs and line feeds ignored anywhere; sign;
// digits; decimals; exponent after E or D; &H hex and &O octal. 0 when there is none.
double LeadNum(std::string_view text);

// The value of a hex digit (either case); 0 for any other character.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// The value of a text that is one number and nothing else (blanks around it allowed): the
// forms LeadNum reads, but nothing left over, so "25O0" or "12 5" is no number. Operator
// input is checked with this before it is stored; nullopt also for an empty text.
std::optional<double> StrictNum(std::string_view text);

// Plain number text: one leading blank for non-negative values, "-" for negative; up to 15
// significant digits (7 for float); no trailing zeros; no "0" before the point below 1.
// Outside [1e-4, 1e15) (1e7 for float) the exponent form "1E+15", "1.5E-05".
std::string NumText(double value);
std::string NumText(float value);
// NumText without its leading blank.
std::string NumTextTrim(double value);
std::string NumTextTrim(float value);

// Coordinate with one or two decimals ("######0.0#"): 12 -> "12.0", 12.345 -> "12.35".
std::string FormatCoord(double value);

// Decimal formatting in the manner of a picture such as "######.000" (minInt 0, 3, 3),
// "######.###" (0, 0, 3) or "000.00" (3, 2, 2): the value is first reduced to 15
// significant digits, then rounded to maxDecimals with halves away from zero. A trailing
// point is kept when no decimals remain (as such pictures do); callers strip it if needed.
std::string FormatNumber(double value, int minIntDigits, int minDecimals, int maxDecimals);

} // namespace kvn
