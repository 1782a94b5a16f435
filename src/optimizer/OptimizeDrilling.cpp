/*
 * Runs the whole drilling optimization, from holes to ordered head strokes. PrepareJob must come
 * first: it moves the holes out of the input and into the job. Tools are then assigned, candidate
 * head positions found and a covering set of them chosen, giving one stroke per chosen position.
 * The strokes get an exact order, optionally shortened by ImproveTour, and are rearranged into
 * that order before travel is measured and coordinates converted back. The event pump is passed to
 * each long step.
 */
#include "optimizer/OptimizeDrilling.h"

#include "log/CompileStatusLog.h"
#include "optimizer/ChooseCliques.h"
#include "optimizer/Cliques.h"
#include "optimizer/DrillHits.h"
#include "optimizer/EventPump.h"
#include "optimizer/ShortestTour.h"
#include "util/Numbers.h"

namespace kvn {

DrillJob PrepareJob(OptimizerInput& input) {
    static const ToolTable noTools;
    DrillJob job;
    // With no tool table given, an empty static table stands in, so PrepareTools always gets a
    // reference.
    job.tools = PrepareTools(input.tools ? *input.tools : noTools, input.fieldMirrored);
    job.L = input.L;
    job.H = input.H;
    job.unitFactor = input.unitFactor;
    job.yPosLimit = input.limits ? static_cast<float>(input.limits->PosLim[1]) : 0.0f;
    job.fieldOriginY = static_cast<float>(input.fieldOriginY);
    // An empty list still gets one entry, so index 0 exists as the empty entry before PrepareHoles
    // runs.
    if (input.holes.empty()) input.holes.emplace_back();
    PrepareHoles(input.holes, input.L, input.H, input.unitFactor);
    job.holes = std::move(input.holes);
    return job;
}

OptimizerResult OptimizeDrilling(OptimizerInput input, CompileStatusLog& log,
                                 const std::function<void()>& pumpEvents) {
    OptimizerResult result;
    EventPump pump(pumpEvents);
    DrillJob job = PrepareJob(input);
    result.holeCount = job.HoleCount();
    log.Write("   Number of Holes:  " + NumText(static_cast<double>(job.HoleCount())));
    if (job.HoleCount() == 0) return result;
    AssignTools(job, log);
    log.Write("   Finding possible drill tool positions");
    std::vector<CliqueRec> cliques = FindCliques(job);
    result.cliqueCount = static_cast<int>(cliques.size());
    if (cliques.empty()) return result;
    CoverTable table = FillCoverTable(job, std::move(cliques), pump);
    const std::vector<ChosenRec> chosen = ChooseCliques(table, job.HoleCount(), pump);
    result.hits = BuildHits(job, table, chosen);
    log.Write("   Sequencing Head Positions");
    std::vector<int> order = SequenceOrder(result.hits, job, pump);
    const std::vector<TourPoint> heads = HeadPoints(table, chosen, result.hits);
    // The tour starts at the far panel corner (L, H), scaled the same way as the head points.
    const double x0 = Scaled(job.L, job.unitFactor), y0 = Scaled(job.H, job.unitFactor);
    result.exactTravel = PathLength(heads, x0, y0, order);
    const bool shortest = input.sequencing == Sequencing::Shortest;
    // The improved order is built under Shortest, or only measured when comparing orders; it
    // replaces order only under Shortest.
    if (shortest || input.compareOrders) {
        std::vector<int> improved = order;
        ImproveTour(heads, x0, y0, improved, pump);
        result.shortestTravel = PathLength(heads, x0, y0, improved);
        if (shortest) {
            log.Write("   Head Travel:  " + FormatNumber(result.exactTravel / 1000, 1, 2, 2) +
                      " m before,  " + FormatNumber(result.shortestTravel / 1000, 1, 2, 2) +
                      " m after");
            order = std::move(improved);
        }
    }
    std::vector<DrillHitRec> ordered;
    ordered.reserve(order.size());
    // Each hit is moved out of result.hits, which is then overwritten by the ordered list.
    for (int q : order)
        ordered.push_back(std::move(result.hits[q]));
    result.hits = std::move(ordered);
    // Travel is measured before ConvertHitsBack, while hits are still in the job's coordinates.
    result.headTravel = HeadTravel(result.hits, job);
    ConvertHitsBack(result.hits, job);
    result.ok = true;
    return result;
}

} // namespace kvn
