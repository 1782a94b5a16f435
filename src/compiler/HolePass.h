#pragma once
// The hole pass after the scan: gang search, the drilling optimizer, and the joining of its
// strokes, the tail list and the statement list into the list the compiler compiles.
#include <functional>
#include <string>
#include <vector>

#include "optimizer/OptimizeDrilling.h"

namespace kvn {

using DrillingOptimizer =
    std::function<OptimizerResult(OptimizerInput, CompileStatusLog&, const std::function<void()>&)>;

// The statement of one stroke: "G81P" face "T" spindles "X" x "Y" y "Z" z, without blanks.
std::string StrokeStatement(const DrillHitRec& hit);

// Appends the strokes, the tail and two empty entries to the statements when the optimizer
// succeeded; when it failed nothing is appended (the program ends at its first hole).
void JoinStatements(std::vector<std::string>& statements, const std::vector<std::string>& tail,
                    const OptimizerResult& result);

struct HolePassStats {
    int holes = 0;       // holes collected by the scanner
    int gangStrokes = 0; // strokes of gang drills
    int headStrokes = 0; // strokes chosen by the optimizer
    double headTravel = 0;
    double exactTravel = 0;    // head travel of the exact order (head positions)
    double shortestTravel = 0; // of the shortest order, when it was built
    bool optimizerRan = false;
    bool optimizerOk = false;
};

// The whole pass. input.holes holds the collected holes (index 0 empty).
HolePassStats RunHolePass(OptimizerInput input, std::vector<std::string>& statements,
                          const std::vector<std::string>& tail, const DrillingOptimizer& optimizer,
                          CompileStatusLog& log, const std::function<void()>& pump);

} // namespace kvn
