#pragma once
// The program variables A to S of part programs. The header sets L, H and S, G150 sets A to
// I; they keep their values from one compilation to the next, so the compiler session owns
// them for the life of the process.
#include <array>

namespace kvn {

struct ProgVars {
    std::array<float, 20> v{}; // index 1 = A ... 19 = S; index 0 unused

    static constexpr int IndexOf(char letter) { return letter - 'A' + 1; }
    float& operator[](char letter) { return v[static_cast<size_t>(IndexOf(letter))]; }
    float operator[](char letter) const { return v[static_cast<size_t>(IndexOf(letter))]; }
};

} // namespace kvn
