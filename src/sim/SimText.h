#pragma once
// Number and status texts as the controller writes them in its replies.
#include <cstdint>
#include <string>
#include <string_view>

namespace kvn::sim {

// Decimal value text: integers without a point, fractions with up to ten decimals and no
// trailing zeros, no exponent.
std::string FormatValue(double value);
// Two 24-bit words as twelve upper-case hexadecimal digits.
std::string Hex12(std::uint32_t word1, std::uint32_t word2);
// A 48-bit value as twelve hexadecimal digits.
std::string Hex12(std::uint64_t value);
std::string UpperAscii(std::string_view text);

} // namespace kvn::sim
