#include <cmath>

#include "optimizer/DrillHits.h"
#include "optimizer/EventPump.h"

namespace kvn {

float NearestTour(const std::vector<DrillHitRec>& hits, float w, float x0, float y0,
                  std::vector<int>& tour, EventPump& pump) {
    const int n = static_cast<int>(hits.size());
    std::vector<char> visited(n, 0);
    tour.clear();
    float cx = x0, cy = y0, total = 0;
    for (int step = 0; step < n; ++step) {
        int pick = -1;
        float best = 0;
        for (int q = 0; q < n; ++q) {
            if (visited[q])
                continue;
            const float dx = (cx - hits[q].X) * w;
            const float dy = cy - hits[q].Y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (pick < 0 || d < best) {
                best = d;
                pick = q;
            }
        }
        const float dx = cx - hits[pick].X;
        const float dy = cy - hits[pick].Y;
        total += std::sqrt(dx * dx + dy * dy);
        visited[pick] = 1;
        tour.push_back(pick);
        cx = hits[pick].X;
        cy = hits[pick].Y;
        pump.Tick();
    }
    return total;
}

} // namespace kvn
