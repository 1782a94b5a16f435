/*
 * Turns texts into numbers and numbers into texts, and does degree trigonometry through kDegToRad.
 * LeadNum reads loosely: it tries LeadNumShort's stack-only pass first and uses its own string
 * pass only when that returns nullopt. StrictNum checks that the whole text has one number's
 * shape, then takes the value from LeadNum, and NotANumber words its refusal. NumText prints
 * through PlainNumber, while FormatNumber, and FormatCoord on top of it, round to a decimal
 * picture, trying FormatNumberShort's fixed buffers before falling back to strings.
 */
#include "util/Numbers.h"
#include "util/NumberInput.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kvn {

// The argument is scaled by kDegToRad, so SinD(180) is sin(3.141593), about -3.5e-7, not 0.
double SinD(double degrees) {
    return std::sin(degrees * kDegToRad);
}
double CosD(double degrees) {
    return std::cos(degrees * kDegToRad);
}

double AngleOf(double x1, double y1, double x2, double y2) {
    const double dy = y2 - y1;
    const double dx = x2 - x1;
    double r = 0;
    // atan gives only (-90, 90); the cases below place r in its quadrant. Example: towards (-1, 1)
    // r is -45 and dx < 0 returns 135; towards (1, -1) r is -45 and 360 is added, giving 315.
    if (dx * dy != 0) r = std::atan(dy / dx) / kDegToRad;
    if (dy > 0 && dx > 0) return r;
    if (dy == 0 && dx >= 0) return 0;
    if (dy == 0 && dx < 0) return 180;
    if (dx < 0 && dy != 0) return r + 180;
    if (dx > 0 && dy < 0) return r + 360;
    if (dx == 0 && dy < 0) return 270;
    if (dx == 0 && dy > 0) return 90;
    return 0; // NaN coordinates
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
char Up(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads digits of the radix from index i and stops at the first character that is not one, so
// "&O178" reads 15. The sum is a double, so a very long hex run can reach infinity, which LeadNum
// turns into 0.
double RadixInteger(const std::string& s, size_t i, int radix) {
    double v = 0;
    for (; i < s.size(); ++i) {
        const char c = Up(s[i]);
        int d = -1;
        if (IsDigit(c))
            d = c - '0';
        else if (radix == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0 || d >= radix) break;
        v = v * radix + d;
    }
    return v;
}

} // namespace

namespace {

bool IsSkipped(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// LeadNum for the usual short decimal number: its characters gathered on the stack and read
// once. nullopt sends the rarer forms (hex, octal, very long digit runs) the general way.
std::optional<double> LeadNumShort(std::string_view text) {
    // Digits stop being stored at 88 bytes, so the point, exponent letter and sign written
    // afterwards without a check still fit.
    char num[96];
    size_t n = 0;
    size_t i = 0;
    const size_t size = text.size();
    auto skip = [&](size_t& k) {
        while (k < size && IsSkipped(text[k]))
            ++k;
    };
    // Steps over blanks before each digit, so "1 2.5" is gathered as "12.5"; returns false once
    // num is nearly full, which sends the text to LeadNum's general way.
    auto digits = [&](size_t& k, size_t& count) {
        for (;;) {
            skip(k);
            if (k >= size || !IsDigit(text[k])) return true;
            if (n >= sizeof num - 8) return false;
            num[n++] = text[k++];
            ++count;
        }
    };
    skip(i);
    if (i < size && text[i] == '&') return std::nullopt;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') num[n++] = '-'; // from_chars takes no leading "+"
        ++i;
    }
    size_t mantissaDigits = 0;
    if (!digits(i, mantissaDigits)) return std::nullopt;
    if (i < size && text[i] == '.') {
        num[n++] = '.';
        ++i;
        if (!digits(i, mantissaDigits)) return std::nullopt;
    }
    // No digit before or after the point ("-", ".", "x") reads as 0, as in the general way.
    if (mantissaDigits == 0) return 0.0;
    bool exponentRead = false;
    // The exponent counts only when a digit follows the letter and optional sign: "5E" and "5E+"
    // read 5.
    if (i < size && (Up(text[i]) == 'E' || Up(text[i]) == 'D')) {
        size_t j = i + 1;
        skip(j);
        char sign = 0;
        if (j < size && (text[j] == '+' || text[j] == '-')) {
            sign = text[j++];
            skip(j);
        }
        if (j < size && IsDigit(text[j])) {
            exponentRead = true;
            num[n++] = 'e';
            if (sign) num[n++] = sign;
            size_t expDigits = 0;
            if (!digits(j, expDigits)) return std::nullopt;
        }
    }
    if (!exponentRead && mantissaDigits <= 15) {
        // Fewer than 2^53 as a whole number, over a power of ten that is exact: the division
        // rounds once, to the same double the full reading gives.
        static constexpr double kTens[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        // Example: "-12.50" gathers "-12.50"; m becomes 1250 and decimals 2, so 1250 / 100 gives
        // 12.5, negated. Without a point decimals stays -1 and 10^0 is used; at most 15 digits
        // keeps the index inside kTens.
        std::uint64_t m = 0;
        int decimals = -1;
        for (size_t k = 0; k < n; ++k) {
            if (num[k] == '.') {
                decimals = 0;
            } else if (num[k] != '-') {
                m = m * 10 + static_cast<std::uint64_t>(num[k] - '0');
                if (decimals >= 0) ++decimals;
            }
        }
        const double v = static_cast<double>(m) / kTens[decimals < 0 ? 0 : decimals];
        return num[0] == '-' ? -v : v;
    }
    double v = 0;
    // Exponent forms and longer mantissas are read by from_chars; an out-of-range value such as
    // "1E999" reports an error and reads as 0.
    const auto [ptr, ec] = std::from_chars(num, num + n, v);
    (void)ptr;
    if (ec != std::errc()) return 0.0;
    return std::isfinite(v) ? v : 0;
}

} // namespace

double LeadNum(std::string_view text) {
    if (const auto v = LeadNumShort(text)) return *v;
    // Blanks, tabs and line feeds are dropped first, so "& H 1F" reads as "&H1F", 31.
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s.push_back(c);

    // Only & followed by H or O, either case, is a radix number; "&X5" falls to the decimal
    // reading and gives 0.
    if (s.size() >= 2 && s[0] == '&') {
        const char kind = Up(s[1]);
        if (kind == 'H' || kind == 'O') {
            const double v = RadixInteger(s, 2, kind == 'H' ? 16 : 8);
            return std::isfinite(v) ? v : 0;
        }
    }

    // Collect the numeric prefix in the C form (exponent letter "e") and let strtod convert.
    std::string num;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num.push_back(s[i++]);
    size_t mantissaDigits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        num.push_back(s[i++]);
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == '.') {
        num.push_back(s[i++]);
        while (i < s.size() && IsDigit(s[i])) {
            num.push_back(s[i++]);
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return 0;
    // As in LeadNumShort, the exponent letter becomes "e" and is appended only when digits follow
    // it.
    if (i < s.size() && (Up(s[i]) == 'E' || Up(s[i]) == 'D')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp.push_back(s[j++]);
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j]))
                exp.push_back(s[j++]);
            num += exp;
        }
    }
    // from_chars takes no leading "+"; a number too large for a double reads as no number.
    const char* first = num.data();
    if (*first == '+') ++first;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(first, num.data() + num.size(), v);
    (void)ptr;
    if (ec != std::errc()) return 0;
    return std::isfinite(v) ? v : 0;
}

// Only outer blanks and tabs are trimmed; an inner blank or a line feed is left over, so the shape
// check below refuses it.
std::optional<double> StrictNum(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    const std::string_view s = text.substr(b, e - b);
    if (s.empty()) return std::nullopt;
    size_t i = 0;
    auto digits = [&](int radix) {
        const size_t start = i;
        while (i < s.size()) {
            const char c = Up(s[i]);
            const bool ok = radix == 16  ? (IsDigit(c) || (c >= 'A' && c <= 'F'))
                            : radix == 8 ? (c >= '0' && c <= '7')
                                         : IsDigit(c);
            if (!ok) break;
            ++i;
        }
        return i - start;
    };
    // &H and &O need at least one digit and nothing after: "&HFF" gives 255, "&H" and "&O9" give
    // nullopt.
    if (s.size() >= 2 && s[0] == '&' && (Up(s[1]) == 'H' || Up(s[1]) == 'O')) {
        i = 2;
        if (digits(Up(s[1]) == 'H' ? 16 : 8) == 0 || i != s.size()) return std::nullopt;
        return LeadNum(s);
    }
    if (s[i] == '+' || s[i] == '-') ++i;
    size_t mantissa = digits(10);
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits(10);
    }
    if (mantissa == 0) return std::nullopt;
    // The exponent letter needs digits after its optional sign: "1E" and "1E+" are refused, though
    // LeadNum reads both as 1.
    if (i < s.size() && (Up(s[i]) == 'E' || Up(s[i]) == 'D')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits(10) == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    // The shape is proven here, so LeadNum only supplies the value: "2.5D3" gives 2500.
    return LeadNum(s);
}

std::optional<std::string> NotANumber(std::string_view text) {
    if (StrictNum(text)) return std::nullopt;
    // Trims as StrictNum does, so "  5oo " is quoted as "5oo".
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    if (b == e) return std::string("A number is needed here.");
    return "\"" + std::string(text.substr(b, e - b)) + "\" is not a number.";
}

namespace {

// "%.nG" with the conventions of the plain number text.
std::string PlainNumber(double value, int digits) {
    if (value == 0 || std::isnan(value)) return " 0";
    // to_chars with a precision formats as printf's "%.*g" does, only much faster.
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::general, digits);
    std::string mag(buf, res.ptr);
    for (char& c : mag)
        if (c == 'e') c = 'E';
    // Example: 0.25 formats as "0.25", loses its leading zero to ".25" and gains the sign slot, "
    // .25"; -1e-5 gives "-1E-05".
    if (mag.size() >= 2 && mag[0] == '0' && mag[1] == '.') mag.erase(0, 1);
    return (value < 0 ? "-" : " ") + mag;
}

std::string DropBlank(std::string s) {
    if (!s.empty() && s[0] == ' ') s.erase(0, 1);
    return s;
}

} // namespace

// With 15 digits, 123456789012345 stays plain while 1e15 switches to " 1E+15".
std::string NumText(double value) {
    return PlainNumber(value, 15);
}
// The float is widened and printed with 7 digits, so 0.1f, 0.100000001490116 as a double, still
// prints " .1".
std::string NumText(float value) {
    return PlainNumber(static_cast<double>(value), 7);
}
std::string NumTextTrim(double value) {
    return DropBlank(NumText(value));
}
std::string NumTextTrim(float value) {
    return DropBlank(NumText(value));
}

namespace {

// FormatNumber's steps on the stack, for values and pictures of everyday size; false leaves
// the rest to the general way.
bool FormatNumberShort(double value, int minIntDigits, int minDecimals, int maxDecimals,
                       std::string& out) {
    // Width and point both within 30 keep all digits, padding and sign inside the 128-byte
    // buffers; anything larger goes to the string way.
    constexpr int kLimit = 30;
    if (minIntDigits > kLimit || maxDecimals > kLimit) return false;
    char sci[48];
    // Scientific with 14 decimals gives "d.dddddddddddddde±XX": 15 significant digits, 'e' at
    // index 16, exponent sign at 17, at least two exponent digits from 18; the checks require
    // exactly this layout.
    const auto res =
        std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 14);
    if (res.ec != std::errc() || res.ptr - sci < 20 || sci[1] != '.' || sci[16] != 'e')
        return false;
    int exponent = 0;
    for (const char* p = sci + 18; p < res.ptr; ++p)
        exponent = exponent * 10 + (*p - '0');
    if (sci[17] == '-') exponent = -exponent;
    // point counts the digits before the decimal point: 12.345 gives "1.23450000000000e+01",
    // exponent 1, point 2.
    const int point = exponent + 1;
    if (point > kLimit || point < -kLimit) return false;

    // The digits as one run: integer part [0, intLen), fraction after it.
    char all[128];
    int len = 0, intLen = 0;
    const char* digits = sci;
    auto digit = [&](int k) { return k == 0 ? digits[0] : digits[k + 1]; };
    // Below 1 the run is fraction only, led by -point zeros: 0.00123 has point -2 and becomes "00"
    // then its 15 digits.
    if (point <= 0) {
        for (int k = 0; k < -point; ++k)
            all[len++] = '0';
        for (int k = 0; k < 15; ++k)
            all[len++] = digit(k);
    } else {
        for (int k = 0; k < 15; ++k)
            all[len++] = digit(k);
        for (int k = 15; k < point; ++k)
            all[len++] = '0';
        intLen = point;
    }
    int fracLen = len - intLen;
    // Round to maxDecimals, halves away from zero (the dropped digits are exact decimals).
    if (fracLen > maxDecimals) {
        // Only the first dropped digit decides. Example: 9.996 with two decimals: '6' rounds "999"
        // up, the carry runs off the front, and a shifted-in "1" gives 10.00.
        const bool up = all[intLen + maxDecimals] >= '5';
        fracLen = maxDecimals;
        len = intLen + fracLen;
        if (up) {
            int i = len - 1;
            for (; i >= 0; --i) {
                if (all[i] == '9') {
                    all[i] = '0';
                } else {
                    ++all[i];
                    break;
                }
            }
            if (i < 0) {
                for (int k = len; k > 0; --k)
                    all[k] = all[k - 1];
                all[0] = '1';
                ++len;
                ++intLen;
            }
        }
    }
    // Trailing fraction zeros go, but never below minDecimals.
    while (fracLen > minDecimals && all[intLen + fracLen - 1] == '0')
        --fracLen;
    int intStart = 0;
    while (intStart < intLen && all[intStart] == '0')
        ++intStart;
    // Example: -0.001 with two decimals keeps fraction "00" and is written without "-".
    bool allZero = intStart == intLen;
    for (int k = 0; k < fracLen && allZero; ++k)
        allZero = all[intLen + k] == '0';

    char text[128];
    int n = 0;
    if (value < 0 && !allZero) text[n++] = '-';
    // Example: FormatNumber(5, 3, 2, 2) pads "5" to "005", then adds "." and "00", giving
    // "005.00".
    for (int k = intLen - intStart; k < minIntDigits; ++k)
        text[n++] = '0';
    for (int k = intStart; k < intLen; ++k)
        text[n++] = all[k];
    text[n++] = '.';
    for (int k = 0; k < fracLen; ++k)
        text[n++] = all[intLen + k];
    for (int k = fracLen; k < minDecimals; ++k)
        text[n++] = '0';
    out.assign(text, static_cast<size_t>(n));
    return true;
}

} // namespace

std::string FormatNumber(double value, int minIntDigits, int minDecimals, int maxDecimals) {
    // Infinity and NaN are formatted as 0.
    if (!std::isfinite(value)) value = 0;
    if (maxDecimals < 0) maxDecimals = 0;
    if (minDecimals > maxDecimals) minDecimals = maxDecimals;
    if (std::string fast; FormatNumberShort(value, minIntDigits, minDecimals, maxDecimals, fast))
        return fast;
    // The decimal form reduced to 15 significant digits: digits d0..d14, value 0.d0d1.. x 10^point.
    char buf[64];
    // Reached for pictures wider than 30 or a point beyond 30 places, such as 1e40; the same
    // scientific text is split, with strtol reading the exponent.
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value),
                                   std::chars_format::scientific, 14);
    *res.ptr = '\0';
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (IsDigit(*p)) digits.push_back(*p);
    const long point = (*p == 'e' ? std::strtol(p + 1, nullptr, 10) : 0) + 1;

    std::string intPart, frac;
    // Same three cases as the fast way: fraction only, an integer padded with zeros past the 15
    // digits, or the digits split at point.
    if (point <= 0) {
        frac = std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (point >= static_cast<long>(digits.size())) {
        intPart = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        intPart = digits.substr(0, static_cast<size_t>(point));
        frac = digits.substr(static_cast<size_t>(point));
    }

    // Round to maxDecimals, halves away from zero (the dropped digits are exact decimals).
    if (frac.size() > static_cast<size_t>(maxDecimals)) {
        const bool up = frac[static_cast<size_t>(maxDecimals)] >= '5';
        frac.resize(static_cast<size_t>(maxDecimals));
        if (up) {
            std::string all = intPart + frac;
            long i = static_cast<long>(all.size()) - 1;
            for (; i >= 0; --i) {
                if (all[static_cast<size_t>(i)] == '9') {
                    all[static_cast<size_t>(i)] = '0';
                } else {
                    ++all[static_cast<size_t>(i)];
                    break;
                }
            }
            // The integer part takes everything before the fraction's length: 99.96 at one decimal
            // carries "999" to "1000", giving "100" and "0".
            if (i < 0) all.insert(all.begin(), '1');
            const size_t intLen = all.size() - frac.size();
            intPart = all.substr(0, intLen);
            frac = all.substr(intLen);
        }
    }
    while (frac.size() > static_cast<size_t>(minDecimals) && frac.back() == '0')
        frac.pop_back();
    while (frac.size() < static_cast<size_t>(minDecimals))
        frac.push_back('0');
    // With minIntDigits 0 a value below 1 starts at the point: 0.5 with up to three decimals gives
    // ".5".
    const size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? std::string() : intPart.substr(firstNonZero);
    while (intPart.size() < static_cast<size_t>(minIntDigits))
        intPart.insert(intPart.begin(), '0');

    // A value that rounds to zero is written without a sign.
    const bool allZero = (intPart + frac).find_first_not_of('0') == std::string::npos;
    std::string out = (value < 0 && !allZero) ? "-" : "";
    out += intPart;
    out.push_back('.');
    out += frac;
    return out;
}

std::string FormatCoord(double value) {
    // Reading NumText's 15 significant digits back gives a value with the same 15 digits,
    // which is where FormatNumber starts anyway, so the round trip through text is skipped.
    std::string s = FormatNumber(value, 1, 1, 2);
    size_t i = s.find_first_not_of(' ');
    s.erase(0, i == std::string::npos ? s.size() : i);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace kvn
