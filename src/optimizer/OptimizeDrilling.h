#pragma once
// The drilling optimizer's hand-off with the compiler: the holes of a program in, the
// strokes of the drilling head out, in the order they are to be drilled.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/Settings.h"
#include "machine/MachineLimits.h"
#include "machine/ToolTable.h"
#include "optimizer/HoleRec.h"

namespace kvn {

class CompileStatusLog;

// One stroke of the head.
struct DrillHitRec {
    float X = 0, Y = 0, Z = 0;
    std::string Spindles; // spindle numbers separated by commas, blank-padded to 100
    std::string Holes;    // hole numbers, built the same way
    std::int16_t Face = 5;
};

struct OptimizerInput {
    HoleList holes; // index 0 is the empty entry; worked on in place
    const ToolTable* tools = nullptr;
    const LimitsRec* limits = nullptr;
    float L = 0, H = 0, S = 0; // program variables: length, width, thickness
    double unitFactor = 1;
    bool fieldMirrored = false;
    double fieldOriginY = 0;
    Sequencing sequencing = Sequencing::Exact;
    bool compareOrders = false; // also measure the shortest order under Exact (statistics)
};

struct OptimizerResult {
    bool ok = false;               // false: nothing to drill; no drill statements are written
    std::vector<DrillHitRec> hits; // in drilling order (index 0 is the first stroke)
    double headTravel = 0;         // travel of the chosen order, for statistics: from the
                                   // far panel corner through every stroke, in millimetres
    // Travel of the head's reference point (a stroke's point minus its reference spindle's
    // offset) from the far panel corner through every stroke, in millimetres: in the exact
    // order, and in the shortest order when that was built (0 otherwise).
    double exactTravel = 0;
    double shortestTravel = 0;
    int holeCount = 0;   // holes handed to the optimizer
    int cliqueCount = 0; // candidate head positions considered
};

// Messages go to the log; pumpEvents (may be empty) is called every ~20 ms of work so that
// the station stays responsive during long optimizations.
OptimizerResult OptimizeDrilling(OptimizerInput input, CompileStatusLog& log,
                                 const std::function<void()>& pumpEvents = {});

} // namespace kvn
