#pragma once
// A table of text cells, the model behind every table of the station (tool table, run
// list, message panels, ...). Rows and columns are counted from 1; row 0 holds the column
// headings and column 0 the row headings. Widgets bind to it through a thin adapter.
#include <cstdint>
#include <string>
#include <vector>

namespace kvn {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

namespace colours {
inline constexpr Rgb White{255, 255, 255};
inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb Gray{192, 192, 192};
inline constexpr Rgb Yellow{255, 255, 0};
inline constexpr Rgb Red{255, 0, 0};
inline constexpr Rgb Green{0, 255, 0};
inline constexpr Rgb Cyan{0, 255, 255};
} // namespace colours

class Grid {
  public:
    Grid() = default;
    Grid(int rows, int cols);

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    void Resize(int rows, int cols); // keeps the cells that still fit

    // Cell text; out-of-range reads give empty text, out-of-range writes are ignored.
    const std::string& Text(int row, int col) const;
    void SetText(int row, int col, std::string text);

    // Active cell (the component's "current" row and column).
    int ActiveRow() const { return activeRow_; }
    int ActiveCol() const { return activeCol_; }
    void SetActive(int row, int col);

    Rgb ForeColour(int row, int col) const;
    Rgb BackColour(int row, int col) const;
    void SetForeColour(int row, int col, Rgb c);
    void SetBackColour(int row, int col, Rgb c);
    // Whole-row colouring, col 1..Cols().
    void SetRowBackColour(int row, Rgb c);

    bool Locked(int row, int col) const;
    void SetLocked(int row, int col, bool locked);

    // Drop-down list cells: a non-empty item list makes the cell a drop-down.
    const std::vector<std::string>& DropDownItems(int row, int col) const;
    void SetDropDownItems(int row, int col, std::vector<std::string> items);

    bool ColHidden(int col) const;
    void SetColHidden(int col, bool hidden);

    // Data rows 1..Rows(): insert shifts rows down (the last row falls off), delete shifts
    // rows up (an empty row enters at the bottom). Headings (row 0) stay.
    void InsertRow(int row);
    void DeleteRow(int row);
    // Clears the data cells' texts (rows 1.., cols 1..); headings, colours and locks stay.
    void ClearData();
    void ClearRow(int row);

    // Monotonic counter bumped on every change, for views that cache.
    std::uint64_t Revision() const { return revision_; }

  private:
    struct Cell {
        std::string text;
        Rgb fore = colours::Black;
        Rgb back = colours::White;
        bool locked = false;
        std::vector<std::string> items;
    };
    bool InRange(int row, int col) const {
        return row >= 0 && col >= 0 && row <= rows_ && col <= cols_;
    }
    Cell& At(int row, int col) { return cells_[static_cast<size_t>(row) * (cols_ + 1) + col]; }
    const Cell& At(int row, int col) const {
        return cells_[static_cast<size_t>(row) * (cols_ + 1) + col];
    }

    int rows_ = 0, cols_ = 0;
    int activeRow_ = 1, activeCol_ = 1;
    std::vector<Cell> cells_ = std::vector<Cell>(1); // (rows + 1) x (cols + 1), never empty
    std::vector<bool> hiddenCols_ = std::vector<bool>(1, false);
    std::uint64_t revision_ = 0;
};

} // namespace kvn
