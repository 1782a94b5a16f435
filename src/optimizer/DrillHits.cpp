/*
 * Turns the chosen cliques into head strokes and orders them. BuildHits places each stroke at its
 * clique point plus the reference spindle's offset and writes the spindle and hole list texts.
 * SequenceHits takes the shortest of the nearest-neighbour tours, one per weight, started from the
 * scaled (L, H) corner, and then regroups that tour by face. ConvertHitsBack undoes the scaling
 * and folding of PrepareHoles.
 */
#include "optimizer/DrillHits.h"

#include <cmath>

#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

void PutListItem(std::string& text, int number, bool inFront) {
    const std::string item = NumText(static_cast<double>(number)) + ",";
    // Trimming removes the blank padding so the item joins directly; resize then pads back to 100
    // characters, or cuts off a longer list. For example, "3," with 5 in front becomes "5,3,".
    const std::string kept = TrimRight(text);
    text = inFront ? item + kept : kept + item;
    text.resize(kHitTextWidth, ' ');
}

void CloseList(std::string& text) {
    const std::size_t comma = text.rfind(',');
    if (comma != std::string::npos) text[comma] = ' ';
}

std::vector<DrillHitRec> BuildHits(const DrillJob& job, const CoverTable& table,
                                   const std::vector<ChosenRec>& chosen) {
    std::vector<DrillHitRec> hits;
    hits.reserve(chosen.size());
    for (const ChosenRec& rec : chosen) {
        const CliqueRec& c = table.cliques[rec.clique];
        const DrillToolRec noTool;
        // A reference tool outside the table gives zero offsets, so the stroke stands at the
        // clique point itself.
        const DrillToolRec& ref = job.IsTool(c.Tool) ? job.tools[c.Tool] : noTool;
        DrillHitRec hit;
        hit.X = c.X + ref.X;
        hit.Y = c.Y + ref.Y;
        hit.Z = c.Z;
        hit.Face = static_cast<std::int16_t>(c.Face);
        hit.Spindles.assign(kHitTextWidth, ' ');
        hit.Holes.assign(kHitTextWidth, ' ');
        for (const CoverEntry& e : rec.column) {
            // Entries with spindle 0 have been taken away from the clique and are not drilled.
            if (e.spindle <= 0) continue;
            // The reference spindle leads: its X and Y are the stroke's.
            const bool lead = e.spindle == c.Tool;
            // The reference spindle and its hole are put in front of both texts together, so their
            // items share a position; the others follow in hole order.
            PutListItem(hit.Spindles, e.spindle, lead);
            PutListItem(hit.Holes, e.hole, lead);
        }
        CloseList(hit.Spindles);
        CloseList(hit.Holes);
        hits.push_back(std::move(hit));
    }
    return hits;
}

double HeadTravel(const std::vector<DrillHitRec>& hits, const DrillJob& job) {
    // Travel is measured from the same far corner the tours start from.
    double x = Scaled(job.L, job.unitFactor), y = Scaled(job.H, job.unitFactor);
    double total = 0;
    for (const DrillHitRec& h : hits) {
        total += std::hypot(h.X - x, h.Y - y);
        x = h.X;
        y = h.Y;
    }
    return total;
}

std::vector<int> SequenceOrder(const std::vector<DrillHitRec>& hits, const DrillJob& job,
                               EventPump& pump) {
    if (hits.empty()) return {};
    const float x0 = Scaled(job.L, job.unitFactor);
    const float y0 = Scaled(job.H, job.unitFactor);
    std::vector<int> tour, bestTour;
    // m is 0 until the first tour, which sets it to total + 10 so that the first tour is always
    // kept.
    float m = 0;
    for (float w : kSequenceWeights) {
        const float total = NearestTour(hits, w, x0, y0, tour, pump);
        if (m == 0) m = total + 10.0f;
        // Far from the origin total + 10 can round to total; the first tour then still counts.
        if (total < m || bestTour.empty()) {
            m = total;
            bestTour = tour;
        }
    }
    std::vector<int> order;
    order.reserve(hits.size());
    // Hits are grouped in the face order 5, 1, 3, 2, 4 and keep their tour order within each face;
    // a hit on any other face gets no place.
    for (int face : kFaceOrder)
        for (int q : bestTour)
            if (hits[q].Face == face) order.push_back(q);
    return order;
}

std::vector<TourPoint> HeadPoints(const CoverTable& table, const std::vector<ChosenRec>& chosen,
                                  const std::vector<DrillHitRec>& hits) {
    std::vector<TourPoint> heads;
    heads.reserve(chosen.size());
    // hits[q] must still belong to chosen[q], so this needs the hits in BuildHits order, before
    // SequenceHits reorders them.
    for (std::size_t q = 0; q < chosen.size(); ++q) {
        const CliqueRec& c = table.cliques[chosen[q].clique];
        heads.push_back({c.X, c.Y, hits[q].Face});
    }
    return heads;
}

void SequenceHits(std::vector<DrillHitRec>& hits, const DrillJob& job, EventPump& pump) {
    const std::vector<int> order = SequenceOrder(hits, job, pump);
    std::vector<DrillHitRec> ordered;
    ordered.reserve(order.size());
    for (int q : order)
        ordered.push_back(std::move(hits[q]));
    // Hits that were left out of the order are dropped here.
    hits = std::move(ordered);
}

void ConvertHitsBack(std::vector<DrillHitRec>& hits, const DrillJob& job) {
    for (DrillHitRec& h : hits) {
        // Scaling is undone first and the face unfolded after it, the reverse of PrepareHoles;
        // e.g. a face-2 Y of 595 in program units goes back to -5 with H 600.
        h.X = static_cast<float>(h.X / job.unitFactor);
        h.Y = static_cast<float>(h.Y / job.unitFactor);
        h.Z = static_cast<float>(h.Z / job.unitFactor);
        switch (h.Face) {
        case 1:
            h.Y = -h.Y;
            break;
        case 2:
            h.Y = h.Y - job.H;
            break;
        case 3:
            h.X = -h.X;
            break;
        case 4:
            h.X = h.X - job.L;
            break;
        default:
            break;
        }
    }
}

} // namespace kvn
