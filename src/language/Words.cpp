#include "language/Words.h"

#include <cmath>
#include <limits>

#include "util/Numbers.h"

namespace kvn {

std::string_view SecondPiece(std::string_view text, char sep) {
    const size_t a = text.find(sep);
    if (a == std::string_view::npos)
        return {};
    const size_t b = text.find(sep, a + 1);
    return text.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
}

double WordValue(std::string_view text, char letter) {
    const size_t a = text.find(letter);
    if (a == std::string_view::npos)
        return 0;
    return LeadNum(SecondPiece(text, letter));
}

double FirstGWord(std::string_view line) { return WordValue(line, 'G'); }

int RoundInt(double v) {
    if (std::isnan(v))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    const double r = std::nearbyint(v);
    if (r <= lo)
        return std::numeric_limits<int>::min();
    if (r >= hi)
        return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

long long IntFloor(double v) {
    if (std::isnan(v))
        return 0;
    const double f = std::floor(v);
    if (f <= -9.0e18)
        return static_cast<long long>(-9.0e18);
    if (f >= 9.0e18)
        return static_cast<long long>(9.0e18);
    return static_cast<long long>(f);
}

std::string HideExponentLetters(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c == 'D')
            c = kPrivateD;
        else if (c == 'E')
            c = kPrivateE;
    }
    return s;
}

} // namespace kvn
