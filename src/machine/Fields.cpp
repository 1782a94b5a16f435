/*
 * Maps field numbers and run-list codes to their fixed data through a 13-entry table, where entry
 * 0 is the fallback. It also turns the nine-by-three offsets grid into FieldOffsets, and
 * LoadFieldOffsets reloads the grid before reading it.
 */
#include "machine/Fields.h"

#include "platform/GridFile.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

namespace {

// Indexed by field number. offsetRow pairs fields by the grid's row labels, so N and S share row 2
// and M and R share row 5.
const std::array<FieldInfo, 13> kFields = {{
    {0, "", true, false, 0},
    {1, "N", true, false, 2},
    {2, "M", true, true, 5},
    {3, "S", true, false, 2},
    {4, "A", true, true, 3},
    {5, "T", true, false, 4},
    {6, "R", true, true, 5},
    {7, "FN", false, false, 6},
    {8, "FM", false, true, 9},
    {9, "FS", false, false, 6},
    {10, "FA", false, true, 7},
    {11, "FT", false, false, 8},
    {12, "FR", false, true, 9},
}};

} // namespace

const FieldInfo& FieldInfoOf(int field) {
    return kFields[static_cast<size_t>(ValidField(field) ? field : 0)];
}

std::optional<int> ParseField(std::string_view text) {
    const std::string t = Upper(Trim(text));
    if (t.empty()) return std::nullopt;
    if (t.find_first_not_of("0123456789") == std::string::npos) {
        // Capping at two digits keeps stoi in range: "07" gives 7, while "13" fails ValidField.
        if (t.size() > 2) return std::nullopt;
        const int n = std::stoi(t);
        return ValidField(n) ? std::optional<int>(n) : std::nullopt;
    }
    for (int f = 1; f <= 12; ++f)
        if (t == kFields[static_cast<size_t>(f)].code) return f;
    return std::nullopt;
}

Grid MakeFieldOffsetsGrid() {
    Grid grid(kOffsetGridRows, kOffsetGridCols);
    const char* cols[] = {"X", "Y", "Z"};
    for (int c = 1; c <= kOffsetGridCols; ++c)
        grid.SetText(0, c, cols[c - 1]);
    const char* rows[] = {"From Setpoint", "N/S", "A", "T", "M/R", "FN/FS", "FA", "FT", "FM/FR"};
    for (int r = 1; r <= kOffsetGridRows; ++r)
        grid.SetText(r, 0, rows[r - 1]);
    return grid;
}

FieldOffsets FieldOffsetsFromGrid(const Grid& grid) {
    FieldOffsets offsets;
    for (int r = 1; r <= kOffsetGridRows; ++r)
        for (int c = 1; c <= kOffsetGridCols; ++c)
            offsets.rows[static_cast<size_t>(r)][static_cast<size_t>(c - 1)] =
                LeadNum(grid.Text(r, c));
    return offsets;
}

FieldOffsets LoadFieldOffsets(Grid& grid, const std::string& path) {
    LoadGridFile(grid, path);
    return FieldOffsetsFromGrid(grid);
}

double FieldOriginY(const FieldOffsets& offsets, int field) {
    // For field 8 (FM, row 9) with Y 12.5 in row 9 and 100 in row 1, this is 112.5. An invalid
    // field falls back to row 0, which stays zero, so only the common Y is left.
    return offsets.Y(FieldInfoOf(field).offsetRow) + offsets.Y(1);
}

} // namespace kvn
