#pragma once
// One hole collected from a hole statement; the hole list is indexed from 1 with an
// all-zero entry 0.
#include <cstdint>
#include <string>
#include <vector>

namespace kvn {

struct HoleRec {
    float X = 0, Y = 0, Z = 0;
    float Diameter = 0;
    std::int16_t Kind = 0; // 1 blind, 2 through, 3 horizontal faces 1/2, 4 faces 3/4, 0 other
    std::string Tag;       // "", "*", "-" + tool, or a gang tool number (at most 3 chars)
    std::int16_t P = 0;    // face: 5 top, 1..4 edges
};

using HoleList = std::vector<HoleRec>;

} // namespace kvn
