/*
 * Grid cell access that makes the cell active before reading or writing it, and a blocking sleep.
 */
#include "util/GridCells.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace kvn {

std::string GetCell(Grid& grid, int row, int col) {
    grid.SetActive(row, col);
    return grid.Text(row, col);
}

void SetCell(Grid& grid, int row, int col, const std::string& text) {
    if (row < 0 || col <= 0) return;
    grid.SetActive(row, col);
    grid.SetText(row, col, text);
}

void Wait(float seconds) {
    const double ms = std::round(static_cast<double>(seconds) * 1000.0);
    // NaN, negative and sub-half-millisecond waits fail ms > 0 and return at once.
    if (!(ms > 0) || !std::isfinite(ms)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long long>(ms)));
}

} // namespace kvn
