#pragma once
// The working data of one optimization: the tools of the drilling head, the holes moved
// into one plane, and the rules that say which spindle may drill which hole.
//
// Every value here is single precision and every comparison is made on floats: the strokes
// in the compiled file depend on the exact roundings.
#include <cstdint>
#include <vector>

#include "machine/MachineLimits.h"
#include "machine/ToolTable.h"
#include "optimizer/HoleRec.h"
#include "optimizer/OptimizeDrilling.h"

namespace kvn {

class CompileStatusLog;

inline constexpr float kDiameterTol = 0.5f;
inline constexpr float kXTol = 0.6f;
inline constexpr float kYTol = 0.6f;
inline constexpr float kDepthTol = 0.5f;

struct DrillToolRec {
    float X = 0, Y = 0;
    float Length = 0;
    float Diameter = 0;
    std::int16_t Kind = 0;
};

// Everything the optimizer's stages share. Tools and holes are numbered from 1; entry 0 of
// each list is an all-zero placeholder.
struct DrillJob {
    std::vector<DrillToolRec> tools; // 1..highest index of the tool table
    HoleList holes;                  // prepared: faces folded into the plane, scaled
    std::vector<int> assigned;       // per hole: tool from the tag, 0 = optimizer chooses
    float yPosLimit = 0;
    float fieldOriginY = 0;
    float L = 0, H = 0; // panel length and width as in the program
    double unitFactor = 1;

    int ToolCount() const { return static_cast<int>(tools.size()) - 1; }
    int HoleCount() const { return static_cast<int>(holes.size()) - 1; }
    bool IsTool(int t) const { return t >= 1 && t <= ToolCount(); }
};

// Tools copied, holes prepared (taken out of the input).
DrillJob PrepareJob(OptimizerInput& input);

// A length of the program times the unit factor, rounded to single.
float Scaled(float value, double unitFactor);

// Copies the tool table (X negated on mirrored fields).
std::vector<DrillToolRec> PrepareTools(const ToolTable& table, bool fieldMirrored);
// Folds the edge faces into the plane of the top face and scales to millimetres.
void PrepareHoles(HoleList& holes, float L, float H, double unitFactor);

bool IsToolCompatible(const DrillJob& job, int tool, int hole);
bool IsSameSpindleKind(const DrillJob& job, int a, int b, bool withDiameter);
// Hole j under a spindle standing at (x, y) with the head at depth z.
inline bool IsUnderSpindle(const HoleRec& h, float x, float y, float z) {
    float dx = h.X - x;
    float dy = h.Y - y;
    float dz = h.Z - z;
    return (dx < 0 ? -dx : dx) < kXTol && (dy < 0 ? -dy : dy) < kYTol &&
           (dz < 0 ? -dz : dz) < kDepthTol;
}

// Fills job.assigned from the tags, warning about tags that cannot drill their hole and
// about holes no tool can drill.
void AssignTools(DrillJob& job, CompileStatusLog& log);

// Spindles equivalent to each tool without the diameter test, in tool order, the tool
// itself left out: the spindles that may drill beside it in one stroke.
std::vector<std::vector<int>> PartnerSpindles(const DrillJob& job);

} // namespace kvn
