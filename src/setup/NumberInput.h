#pragma once
// Operator input into cells and boxes that hold numbers. A typing mistake ("25O0" with a
// letter O) would otherwise be read as its leading number and compiled or sent as such; it
// is refused instead, and the cell or box keeps what it held.
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

// The set-up grids whose cells the operator types numbers into.
enum class SetupGrid { Tools, Offsets, Correctors, Limits, Servos };

// The caption the operator knows the grid by (the title of a refusal).
const char* SetupGridCaption(SetupGrid grid);

// True when the cell holds a number: every column but the tool kind (column 1) and the
// hidden name columns 1 to 3 of the limits.
bool CellHoldsNumber(SetupGrid grid, int col);

// An empty cell reads as 0 everywhere but in the servo table, whose cells are sent to the
// controller as they stand ("I130=" alone is no setting).
bool EmptyCellAllowed(SetupGrid grid);

// The notice for text that may not be stored, or nullopt when it may: a number, or nothing
// where emptyAllowed. previous is what the cell or box keeps.
std::optional<std::string> NumberRefusal(std::string_view text, bool emptyAllowed,
                                         std::string_view previous);

// The same for an expression box (the horizontal head and router sizes): the whole text must
// evaluate, "100+25" is fine, "25O0" is not.
std::optional<std::string> ExpressionRefusal(std::string_view text, std::string_view previous);

} // namespace kvn
