/*
 * Buckets the holes into square cells of 1.25 so that Near can return the holes in the cells a
 * window touches without scanning every hole. The constructor sorts (cell key, hole) pairs and
 * stores each cell as a range of `order_`. Near gathers the ranges of all cells that the window of
 * ±0.61 around a point overlaps.
 */
#include "optimizer/HoleGrid.h"

#include <algorithm>
#include <cmath>

namespace kvn {

std::int64_t HoleGrid::CellOf(double v) {
    // Far-away or broken coordinates share the outermost cells; the exact test still runs.
    constexpr double kLimit = 1e9;
    if (std::isnan(v)) return 0;
    // Example: v = 2.4 gives floor(1.92) = cell 1; values beyond ±1e9 are clamped, and NaN goes to
    // cell 0.
    const double c = std::floor(std::clamp(v, -kLimit, kLimit) / kCell);
    return static_cast<std::int64_t>(c);
}

HoleGrid::HoleGrid(const HoleList& holes) {
    std::vector<std::pair<std::uint64_t, int>> keyed;
    keyed.reserve(holes.size());
    for (std::size_t j = 1; j < holes.size(); ++j)
        keyed.emplace_back(Key(CellOf(holes[j].X), CellOf(holes[j].Y)), static_cast<int>(j));
    // Pairs sort by key and then by hole number, so each cell's holes are ascending.
    std::sort(keyed.begin(), keyed.end());
    order_.reserve(keyed.size());
    cells_.reserve(keyed.size());
    for (std::size_t i = 0; i < keyed.size();) {
        std::size_t end = i;
        while (end < keyed.size() && keyed[end].first == keyed[i].first)
            order_.push_back(keyed[end++].second);
        cells_.emplace(keyed[i].first, std::make_pair(static_cast<std::uint32_t>(i),
                                                      static_cast<std::uint32_t>(end)));
        i = end;
    }
}

void HoleGrid::Near(float x, float y, std::vector<int>& out) const {
    out.clear();
    // Example: x = 2.0 spans 1.39 to 2.61, which are cells 1 and 2.
    const std::int64_t x0 = CellOf(x - kReach), x1 = CellOf(x + kReach);
    const std::int64_t y0 = CellOf(y - kReach), y1 = CellOf(y + kReach);
    for (std::int64_t cx = x0; cx <= x1; ++cx)
        for (std::int64_t cy = y0; cy <= y1; ++cy) {
            auto it = cells_.find(Key(cx, cy));
            if (it != cells_.end())
                out.insert(out.end(), order_.begin() + it->second.first,
                           order_.begin() + it->second.second);
        }
}

} // namespace kvn
