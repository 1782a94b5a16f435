/*
 * Runs the hole pass. Gang search reshapes the hole list, and then the optimizer, when one is
 * given, chooses the strokes. On success, the stroke statements, the tail from index 1 on, and two
 * empty entries are appended to the statements. The counts and travels go into the stats.
 */
#include "compiler/HolePass.h"

#include "compiler/GangSearch.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

std::string StrokeStatement(const DrillHitRec& hit) {
    return RemoveBlanks("G81P" + NumTextTrim(static_cast<float>(hit.Face)) + "T" + hit.Spindles +
                        "X" + NumTextTrim(hit.X) + "Y" + NumTextTrim(hit.Y) + "Z" +
                        NumTextTrim(hit.Z));
}

void JoinStatements(std::vector<std::string>& statements, const std::vector<std::string>& tail,
                    const OptimizerResult& result) {
    if (!result.ok) return;
    statements.reserve(statements.size() + result.hits.size() + tail.size() + 2);
    for (const auto& hit : result.hits)
        statements.push_back(StrokeStatement(hit));
    for (size_t i = 1; i < tail.size(); ++i)
        statements.push_back(tail[i]);
    statements.emplace_back();
    statements.emplace_back();
}

HolePassStats RunHolePass(OptimizerInput input, std::vector<std::string>& statements,
                          const std::vector<std::string>& tail, const DrillingOptimizer& optimizer,
                          CompileStatusLog& log, const std::function<void()>& pump) {
    HolePassStats stats;
    stats.holes = static_cast<int>(input.holes.size()) - 1;
    // With no holes (index 0 only), nothing is searched or appended.
    if (stats.holes <= 0) return stats;
    stats.gangStrokes = FindGangHoles(input.holes, *input.tools);
    OptimizerResult result;
    if (optimizer) {
        stats.optimizerRan = true;
        // input is moved into the optimizer after the gang search has changed its holes.
        result = optimizer(std::move(input), log, pump);
    }
    stats.optimizerOk = result.ok;
    if (result.ok) {
        stats.headStrokes = static_cast<int>(result.hits.size());
        stats.headTravel = result.headTravel;
        stats.exactTravel = result.exactTravel;
        stats.shortestTravel = result.shortestTravel;
    }
    JoinStatements(statements, tail, result);
    return stats;
}

} // namespace kvn
