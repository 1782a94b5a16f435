#pragma once
// One hole collected from a hole statement; the hole list is indexed from 1 with an
// all-zero entry 0.
#include <cstdint>
#include <string>
#include <vector>

#include "machine/ToolTable.h"

namespace kvn {

// The kind of a hole is the kind of drill it needs.
enum HoleKind : std::int16_t {
    kHoleOther = kNoTool,
    kHoleBlind = kBlindDrill,
    kHoleThrough = kThroughDrill,
    kHoleEdgeY = kHorizontalDrillY, // in face 1 or 2
    kHoleEdgeX = kHorizontalDrillX, // in face 3 or 4
};

struct HoleRec {
    float X = 0, Y = 0, Z = 0;
    float Diameter = 0;
    std::int16_t Kind = kHoleOther; // a HoleKind
    std::string Tag;                // "", "*", "-" + tool, or a gang tool number (at most 3 chars)
    std::int16_t P = 0;             // face: 5 top, 1..4 edges
};

using HoleList = std::vector<HoleRec>;

} // namespace kvn
