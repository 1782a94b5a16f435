#pragma once
// Grid files: CSV (RFC 4180), one line per data row from row 1, cells from column 1, no
// heading row. Lines end with LF; CRLF is accepted on reading. Cell bytes are kept as they are.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Grid.h"

namespace kvn {

// Parses CSV text into rows of cells.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text);
// Formats rows of cells as CSV, each line ended with LF.
std::string FormatCsv(const std::vector<std::vector<std::string>>& rows);

// Fills the grid's data cells from the file; surplus rows or columns are ignored, cells the
// file does not name are cleared. A missing or unreadable file leaves the grid unchanged
// and returns false.
bool LoadGridFile(Grid& grid, const std::string& path);
// Writes the grid's data cells, replacing the file atomically. Trailing empty cells of a
// row and trailing empty rows are not written.
bool SaveGridFile(const Grid& grid, const std::string& path);

} // namespace kvn
