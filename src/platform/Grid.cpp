/*
 * Keeps all cells in one flat vector of (rows+1) x (cols+1) entries, row after row, with row 0 and
 * column 0 as headings. Every accessor checks bounds first and falls back to shared defaults, so
 * callers may pass any index. Each change to cells or hidden columns bumps revision_, but setting
 * the active cell does not, and a call ignored for being out of range changes nothing.
 */
#include "platform/Grid.h"

#include <utility>

namespace kvn {

namespace {
// Shared defaults returned by reference for out-of-range reads, so the references stay valid for
// the life of the program.
const std::string kEmptyText;
const std::vector<std::string> kNoItems;
} // namespace

Grid::Grid(int rows, int cols) {
    Resize(rows, cols);
}

void Grid::Resize(int rows, int cols) {
    rows = rows < 0 ? 0 : rows;
    cols = cols < 0 ? 0 : cols;
    // The overlap is moved while At still uses the old column count, and rows_ and cols_ change
    // only afterwards; growing 2x2 to 3x3 keeps cells 0..2 by 0..2 at their new places and leaves
    // the rest at their defaults.
    std::vector<Cell> cells(static_cast<size_t>(rows + 1) * (cols + 1));
    for (int r = 0; r <= rows && r <= rows_; ++r)
        for (int c = 0; c <= cols && c <= cols_; ++c)
            cells[static_cast<size_t>(r) * (cols + 1) + c] = std::move(At(r, c));
    cells_ = std::move(cells);
    rows_ = rows;
    cols_ = cols;
    // resize keeps the existing flags and shows new columns; shrinking drops the flags of removed
    // columns.
    hiddenCols_.resize(static_cast<size_t>(cols + 1), false);
    ++revision_;
}

const std::string& Grid::Text(int row, int col) const {
    return InRange(row, col) ? At(row, col).text : kEmptyText;
}

void Grid::SetText(int row, int col, std::string text) {
    if (!InRange(row, col)) return;
    At(row, col).text = std::move(text);
    ++revision_;
}

void Grid::SetActive(int row, int col) {
    if (!InRange(row, col)) return;
    // Row 0 or column 0 may become active, and this is not counted as a change for revision_.
    activeRow_ = row;
    activeCol_ = col;
}

Rgb Grid::ForeColour(int row, int col) const {
    return InRange(row, col) ? At(row, col).fore : colours::Black;
}

Rgb Grid::BackColour(int row, int col) const {
    return InRange(row, col) ? At(row, col).back : colours::White;
}

void Grid::SetForeColour(int row, int col, Rgb c) {
    if (!InRange(row, col)) return;
    At(row, col).fore = c;
    ++revision_;
}

void Grid::SetBackColour(int row, int col, Rgb c) {
    if (!InRange(row, col)) return;
    At(row, col).back = c;
    ++revision_;
}

void Grid::SetRowBackColour(int row, Rgb c) {
    if (row < 0 || row > rows_) return;
    // Column 0 keeps its colour; row 0 may be coloured like any data row.
    for (int col = 1; col <= cols_; ++col)
        At(row, col).back = c;
    ++revision_;
}

bool Grid::Locked(int row, int col) const {
    return InRange(row, col) && At(row, col).locked;
}

void Grid::SetLocked(int row, int col, bool locked) {
    if (!InRange(row, col)) return;
    At(row, col).locked = locked;
    ++revision_;
}

const std::vector<std::string>& Grid::DropDownItems(int row, int col) const {
    return InRange(row, col) ? At(row, col).items : kNoItems;
}

void Grid::SetDropDownItems(int row, int col, std::vector<std::string> items) {
    if (!InRange(row, col)) return;
    At(row, col).items = std::move(items);
    ++revision_;
}

bool Grid::ColHidden(int col) const {
    return col >= 0 && col <= cols_ && hiddenCols_[static_cast<size_t>(col)];
}

void Grid::SetColHidden(int col, bool hidden) {
    if (col < 0 || col > cols_) return;
    hiddenCols_[static_cast<size_t>(col)] = hidden;
    ++revision_;
}

// Rows move with their texts, colours, locks and lists; the row heading column stays. The
// row that enters empty keeps the lock marks and lists of the row it replaces, since those
// describe the columns rather than the data.
void Grid::InsertRow(int row) {
    if (row < 1 || row > rows_) return;
    // Runs from the bottom so each row is moved before it is overwritten; the old last row is
    // overwritten and lost.
    for (int r = rows_; r > row; --r)
        for (int c = 1; c <= cols_; ++c)
            At(r, c) = std::move(At(r - 1, c));
    for (int c = 1; c <= cols_; ++c) {
        Cell fresh;
        // The row now below row held these same cells before the shift, so its locks and lists are
        // copied; when row is the last row nothing moved, and its own lists are taken.
        if (row < rows_) {
            fresh.locked = At(row + 1, c).locked;
            fresh.items = At(row + 1, c).items;
        } else {
            fresh.locked = At(row, c).locked;
            fresh.items = std::move(At(row, c).items);
        }
        At(row, c) = std::move(fresh);
    }
    ++revision_;
}

void Grid::DeleteRow(int row) {
    if (row < 1 || row > rows_) return;
    for (int c = 1; c <= cols_; ++c) {
        Cell fresh;
        // The old last row's locks and lists are saved before the shift and given to the empty row
        // that enters at the bottom.
        fresh.locked = At(rows_, c).locked;
        fresh.items = At(rows_, c).items;
        for (int r = row; r < rows_; ++r)
            At(r, c) = std::move(At(r + 1, c));
        At(rows_, c) = std::move(fresh);
    }
    ++revision_;
}

void Grid::ClearData() {
    for (int r = 1; r <= rows_; ++r)
        for (int c = 1; c <= cols_; ++c)
            At(r, c).text.clear();
    ++revision_;
}

void Grid::ClearRow(int row) {
    if (row < 1 || row > rows_) return;
    for (int c = 1; c <= cols_; ++c)
        At(row, c).text.clear();
    ++revision_;
}

} // namespace kvn
