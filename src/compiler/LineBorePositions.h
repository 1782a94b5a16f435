#pragma once
// The positions of a line bore, shared by the hole collector (single precision: its holes are
// floats) and the drilling handler (double: its strokes are placed as written). Each caller
// picks the type, because the accumulated positions differ in the last digits that the
// compiled text shows.
#include <string>

namespace kvn {

// Line bores are cut off after this many positions, so that a mistyped end point cannot fill
// the memory or hang the compilation.
inline constexpr int kMaxLineBorePositions = 10000;

inline std::string LineBoreCutOffMessage() {
    return "   WARNING: Linebore stopped after " + std::to_string(kMaxLineBorePositions) +
           " positions.";
}

// Calls visit(p) for p = start, start + step, start + 2 step, ... (accumulated in T) while p
// is not beyond end: at most end for a step of 0 or more, at least end for a negative step.
// Returns false when it stopped at kMaxLineBorePositions.
template <typename T, typename Visit>
bool ForEachLineBorePosition(T start, T end, T step, Visit&& visit) {
    int count = 0;
    for (T p = start; step >= 0 ? p <= end : p >= end; p += step) {
        if (++count > kMaxLineBorePositions) return false;
        visit(p);
    }
    return true;
}

} // namespace kvn
