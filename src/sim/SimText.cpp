/*
 * Turns numbers and status bits into controller reply text: decimal values without an exponent,
 * 24-bit word pairs or 48-bit values as twelve upper-case hex digits, and upper-cased ASCII.
 */
#include "sim/SimText.h"

#include <cmath>
#include <cstdio>

namespace kvn::sim {

std::string FormatValue(double value) {
    if (!std::isfinite(value)) return "0";
    char buf[64];
    if (std::fabs(value) >= 1e10 || value == std::floor(value)) {
        std::snprintf(buf, sizeof buf, "%.0f", value);
    } else {
        // Fractions print ten decimals and then lose trailing zeros: 2.5 gives "2.5000000000" and
        // then "2.5", while -1e-11 gives "-0.0000000000", which is cut to "-0" and returned as
        // "0".
        std::snprintf(buf, sizeof buf, "%.10f", value);
        std::string s(buf);
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        if (s == "-0") s = "0";
        return s;
    }
    std::string s(buf);
    return s == "-0" ? "0" : s;
}

std::string Hex12(std::uint32_t word1, std::uint32_t word2) {
    char buf[16];
    // Each word is cut to its low 24 bits, so 0x800000 and 1 give "800000000001".
    std::snprintf(buf, sizeof buf, "%06X%06X", word1 & 0xFFFFFFu, word2 & 0xFFFFFFu);
    return buf;
}

std::string Hex12(std::uint64_t value) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%012llX",
                  static_cast<unsigned long long>(value & 0xFFFFFFFFFFFFull));
    return buf;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace kvn::sim
