#pragma once
// The tool table: one ToolRec per row of the "ToolOffsets" grid, indexed by tool number.
// Entry 0 is all zero; the table ends with the first row whose kind text is not a kind
// letter (that row is an entry too, of kind 0).
#include <vector>

namespace kvn {

struct ToolRec {
    int ToolKind = 0;
    double XOffset = 0, YOffset = 0, ZOffset = 0, Diameter = 0;
    double C6 = 0, C7 = 0, C8 = 0, C9 = 0;
};

using ToolTable = std::vector<ToolRec>;

} // namespace kvn
