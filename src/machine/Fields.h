#pragma once
// The twelve work fields: numbers, run-list codes, sides, mirroring and offset rows, and the
// field offsets read from the "MachineOffsets" grid.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Grid.h"

namespace kvn {

struct FieldInfo {
    int number = 0;
    const char* code = "";
    bool back = true;
    bool mirrored = false;
    int offsetRow = 0; // row of the "MachineOffsets" grid holding the field's origin
};

inline bool ValidField(int field) {
    return field >= 1 && field <= 12;
}
// The field's data; field must be valid.
const FieldInfo& FieldInfoOf(int field);
inline bool FieldMirrored(int field) {
    return field % 2 == 0;
}
// The field's position on its side (1 to 6).
inline int FieldPosition(int field) {
    return field > 6 ? field - 6 : field;
}
// A field number 1 to 12 or a code (N, M, S, A, T, R, FN, FM, FS, FA, FT, FR; any case).
std::optional<int> ParseField(std::string_view text);

inline constexpr int kOffsetGridRows = 9;
inline constexpr int kOffsetGridCols = 3;

// The 27 offsets, row 1 (from the set point) to row 9, X, Y and Z.
struct FieldOffsets {
    std::array<std::array<double, 3>, kOffsetGridRows + 1> rows{}; // rows[0] unused

    double X(int row) const { return rows[static_cast<size_t>(row)][0]; }
    double Y(int row) const { return rows[static_cast<size_t>(row)][1]; }
    double Z(int row) const { return rows[static_cast<size_t>(row)][2]; }
};

// An empty offsets grid with its headings.
Grid MakeFieldOffsetsGrid();
FieldOffsets FieldOffsetsFromGrid(const Grid& grid);
// Reloads the grid from the grid file (a missing file leaves it as it is) and rebuilds the
// offsets from it.
FieldOffsets LoadFieldOffsets(Grid& grid, const std::string& path);

// The field row's Y plus the common Y: where the field's Y origin lies on the machine.
double FieldOriginY(const FieldOffsets& offsets, int field);

} // namespace kvn
