#pragma once
#include <string>

#include "platform/Grid.h"

namespace kvn {

// Makes (row, col) the active cell and returns its text.
std::string GetCell(Grid& grid, int row, int col);
// Does nothing when row < 0 or col <= 0; otherwise activates the cell and sets its text.
void SetCell(Grid& grid, int row, int col, const std::string& text);

// Sleeps seconds x 1000 ms rounded; no events run meanwhile.
void Wait(float seconds);

} // namespace kvn
