#pragma once
// Shortens an open tour of points that starts at a fixed point: 2-opt and Or-opt moves over
// nearest-neighbour candidate lists. The points come in groups (the faces of the strokes)
// that stay where they are in the tour: a move only reorders points within one group, but
// its length counts the whole path, so the joins between groups improve too.
//
// Everything is computed in double precision with plain arithmetic and square roots, and
// every choice is made in a fixed order: the same input gives the same tour everywhere.
#include <vector>

namespace kvn {

class EventPump;

struct TourPoint {
    double x = 0, y = 0;
    int group = 0;
};

// Length of the path from (x0, y0) through the points in the given order (no way back).
double PathLength(const std::vector<TourPoint>& points, double x0, double y0,
                  const std::vector<int>& order);

// Improves `order` (distinct point indices, each group in one run; points left out of it
// stay out) in place: the result holds the same points with the same runs of groups, and is
// never longer.
void ImproveTour(const std::vector<TourPoint>& points, double x0, double y0,
                 std::vector<int>& order, EventPump& pump);

} // namespace kvn
