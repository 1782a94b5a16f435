#pragma once
// The travel check of a compiled file: every position the head reaches (move ends, the
// farthest points of arcs, the bottom of strokes, the end of horizontal strokes and saw cuts)
// against the machine's travel limits. The compiled positions are those of the axes, with
// the selected tools' offsets and the Z depths already in them, so they are compared with
// the limits as they stand.
#include <string>
#include <vector>

#include "machine/MachineLimits.h"
#include "toolpath/Toolpath.h"

namespace kvn {

struct TravelFinding {
    int line = 0;        // compiled line number
    int sourceLine = 0;  // part-program line, 0 when not known
    char axis = 'X';
    double value = 0;    // the farthest position beyond the limit on that line
    double limit = 0;    // the limit passed
    std::string text;    // the compiled line
};

// One finding per line and axis (the farthest position); none for an axis whose limits are
// both 0 (not set) or inverted.
std::vector<TravelFinding> CheckTravel(const Toolpath& path, const LimitsRec& limits);

// "   WARNING: DOOR line 12 leaves the travel of X: 6012.0 beyond 5900.0 (G88U...)"
std::string TravelFindingText(const std::string& programName, const TravelFinding& finding);

} // namespace kvn
