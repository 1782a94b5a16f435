#pragma once
// The holes of a job in a hash of square cells, so that "which holes lie under a spindle
// standing here" is a look-up, not a scan of every hole.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "optimizer/HoleRec.h"

namespace kvn {

class HoleGrid {
  public:
    explicit HoleGrid(const HoleList& holes);

    // Every hole that can lie within the X and Y tolerances of (x, y) (and some that do
    // not: the caller makes the exact test), in no particular order.
    void Near(float x, float y, std::vector<int>& out) const;

  private:
    // Twice the tolerance window, so that a window touches at most two cells each way.
    static constexpr double kCell = 1.25;
    // The search window is widened a little, so that a hole the single-precision test
    // accepts can never sit in a cell the search skipped.
    static constexpr double kReach = 0.61;

    static std::int64_t CellOf(double v);
    static std::uint64_t Key(std::int64_t cx, std::int64_t cy) {
        return (static_cast<std::uint64_t>(cx) << 32) ^ static_cast<std::uint32_t>(cy);
    }

    std::vector<int> order_; // hole numbers grouped by cell
    std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> cells_;
};

} // namespace kvn
