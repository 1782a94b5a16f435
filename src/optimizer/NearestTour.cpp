// The nearest-neighbour tour without looking at every hit on every step: the hits not yet
// visited sit in a grid over the weighted plane (X times the weight, Y), searched in rings
// around the current point until no farther ring can hold a hit as near as the best found.
// The distances compared are the single-precision ones, so the tour is exactly the one a
// scan of every hit gives, ties to the lowest index included.
#include <algorithm>
#include <cmath>

#include "optimizer/DrillHits.h"
#include "optimizer/EventPump.h"

namespace kvn {

namespace {

float WeightedDistance(float cx, float cy, const DrillHitRec& q, float w) {
    const float dx = (cx - q.X) * w;
    const float dy = cy - q.Y;
    return std::sqrt(dx * dx + dy * dy);
}

class HitGrid {
  public:
    HitGrid(const std::vector<DrillHitRec>& hits, float w) : hits_(hits), w_(w) {}

    void Build(const std::vector<int>& left) {
        double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
        for (int q : left) {
            const double u = U(q), v = hits_[q].Y;
            u0 = std::min(u0, u);
            u1 = std::max(u1, u);
            v0 = std::min(v0, v);
            v1 = std::max(v1, v);
        }
        const double width = std::max(u1 - u0, 1.0), height = std::max(v1 - v0, 1.0);
        // About two hits per cell.
        cell_ = std::max(std::sqrt(width * height * 2.0 / static_cast<double>(left.size())), 1e-3);
        // Coordinates far beyond any table (or not finite) give an extent that is no number of
        // cells: such a tour gets one cell, which is a full scan.
        const auto cells = [this](double extent) {
            const double n = extent / cell_;
            return std::isfinite(n) ? static_cast<long>(std::clamp(n, 0.0, 4095.0)) + 1 : 1L;
        };
        cols_ = cells(width);
        rows_ = cells(height);
        cell_ = std::max(width / static_cast<double>(cols_), height / static_cast<double>(rows_)) *
                (1 + 1e-9);
        u0_ = u0;
        v0_ = v0;
        cells_.assign(static_cast<std::size_t>(cols_ * rows_), {});
        for (int q : left)
            cells_[Cell(Col(U(q)), Row(hits_[q].Y))].push_back(q);
        count_ = left.size();
        builtWith_ = count_;
    }

    std::size_t Count() const { return count_; }
    bool Sparse() const { return count_ * 4 < builtWith_ && builtWith_ > 64; }

    void Remove(int q) {
        std::vector<int>& c = cells_[Cell(Col(U(q)), Row(hits_[q].Y))];
        c.erase(std::find(c.begin(), c.end(), q));
        --count_;
    }

    // The nearest hit left (weighted single-precision distance), the lowest index on ties.
    int Nearest(float cx, float cy) const {
        const long c0 = Col(static_cast<double>(cx) * w_), r0 = Row(cy);
        const long maxRing = std::max({c0, cols_ - 1 - c0, r0, rows_ - 1 - r0});
        int best = -1;
        float bestD = 0;
        for (long ring = 0; ring <= maxRing; ++ring) {
            for (long r = r0 - ring; r <= r0 + ring; ++r) {
                if (r < 0 || r >= rows_) continue;
                const bool edgeRow = r == r0 - ring || r == r0 + ring;
                for (long c = c0 - ring; c <= c0 + ring; c += edgeRow ? 1 : 2 * ring) {
                    if (c >= 0 && c < cols_)
                        for (int q : cells_[Cell(c, r)]) {
                            const float d = WeightedDistance(cx, cy, hits_[q], w_);
                            if (best < 0 || d < bestD || (d == bestD && q < best)) {
                                best = q;
                                bestD = d;
                            }
                        }
                    if (ring == 0) break;
                }
            }
            // Every hit not yet looked at lies at least `ring` cells away; the margin covers
            // the roundings of the single-precision distance.
            if (best >= 0 &&
                static_cast<double>(ring) * cell_ > static_cast<double>(bestD) * (1 + 1e-5) + 1e-9)
                break;
        }
        return best;
    }

  private:
    double U(int q) const { return static_cast<double>(hits_[q].X) * w_; }
    long Col(double u) const {
        const double c = std::floor((u - u0_) / cell_);
        return std::isnan(c) ? 0 : static_cast<long>(std::clamp(c, 0.0, double(cols_ - 1)));
    }
    long Row(double v) const {
        const double r = std::floor((v - v0_) / cell_);
        return std::isnan(r) ? 0 : static_cast<long>(std::clamp(r, 0.0, double(rows_ - 1)));
    }
    std::size_t Cell(long c, long r) const { return static_cast<std::size_t>(r * cols_ + c); }

    const std::vector<DrillHitRec>& hits_;
    float w_;
    double u0_ = 0, v0_ = 0, cell_ = 1;
    long cols_ = 1, rows_ = 1;
    std::vector<std::vector<int>> cells_;
    std::size_t count_ = 0, builtWith_ = 0;
};

} // namespace

float NearestTour(const std::vector<DrillHitRec>& hits, float w, float x0, float y0,
                  std::vector<int>& tour, EventPump& pump) {
    const int n = static_cast<int>(hits.size());
    tour.clear();
    std::vector<char> visited(n, 0);
    std::vector<int> left(n);
    for (int q = 0; q < n; ++q)
        left[q] = q;
    HitGrid grid(hits, w);
    grid.Build(left);
    float cx = x0, cy = y0, total = 0;
    for (int step = 0; step < n; ++step) {
        if (grid.Sparse()) { // few hits left in many cells: a smaller grid searches faster
            left.clear();
            for (int q = 0; q < n; ++q)
                if (!visited[q]) left.push_back(q);
            grid.Build(left);
        }
        const int pick = grid.Nearest(cx, cy);
        const float dx = cx - hits[pick].X;
        const float dy = cy - hits[pick].Y;
        total += std::sqrt(dx * dx + dy * dy);
        visited[pick] = 1;
        grid.Remove(pick);
        tour.push_back(pick);
        cx = hits[pick].X;
        cy = hits[pick].Y;
        pump.Tick();
    }
    return total;
}

} // namespace kvn
