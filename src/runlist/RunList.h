#pragma once
// The run list: the queue of part programs the machine works through, one row per entry
// (path, program, field code, and a summary read from the program's header).
#include <string>
#include <string_view>
#include <vector>

#include "platform/Grid.h"

namespace kvn {

inline constexpr int kRunListRows = 50;
inline constexpr int kRunListCols = 7;

enum RunListCol : int {
    ColPath = 1,
    ColProgram = 2,
    ColField = 3,
    ColDescription = 4,
    ColLength = 5,
    ColWidth = 6,
    ColThick = 7,
};

// The items of the Field drop-down, in the order the operator sees them (a blank first).
const std::vector<std::string>& FieldCodes();

// 1..12 for the twelve field codes (N M S A T R back, FN FM FS FA FT FR front); 0 for any
// other text. Leading and trailing blanks are ignored.
int FieldNumberOf(std::string_view code);

// A grid of 50 rows and 7 columns with its headings and the field drop-down in column 3.
Grid MakeRunListGrid();

struct RunEntry {
    bool valid = false;
    std::string source; // path of the part program
    int field = 0;      // 1..12
};

// The Path cell with a trailing separator, followed by the Program cell.
std::string EntrySource(const Grid& runList, int row);

// An entry is valid when its Field and Program cells are not blank, its Path cell is not
// empty and its field code is one of the twelve. Rows past the grid are never valid.
RunEntry GetEntry(const Grid& runList, int row);

// Why a Program cell cannot name a program file of the Path cell's directory, or "" when it
// can. A program name is a name: the host's separator "/", a control character or "." / ".."
// would make it a path. A backslash is an ordinary character of a name here: only the folder
// part of an entry's path is converted to the host's form.
std::string ProgramNameProblem(std::string_view name);

// Why a row that names a program will not run ("" when it will, or when the row names no
// program): no path, no field, a field code not known, a name that is not a name, a program
// file that does not exist.
std::string EntryProblem(const Grid& runList, int row);

// Marks row p as executing (0 unmarks all): the previous executing row is unlocked (and,
// with runOnce, emptied), p is painted cyan, locked and its Program cell made active.
void RowMark(Grid& runList, int p, bool runOnce);

inline constexpr Rgb kRunRowColour = colours::Cyan;

bool RowLocked(const Grid& runList, int row);

// The scan behind CheckList: whether some entry can run (a known field code and an existing
// program file), and, when ask is true, a notice naming every row that will not run: rows
// whose program file is missing and rows whose field code is not one of the twelve. A scan
// without ask stops at the first runnable entry.
struct ListScan {
    bool found = false;
    std::string notice;
};
ListScan ScanRunList(const Grid& runList, bool ask);

// Rows with a program and a field code that is none of the twelve (such rows never run).
std::vector<int> BadFieldRows(const Grid& runList);
// "Field code not known" and one line per row naming it; empty when there is none.
std::string BadFieldNotice(const Grid& runList);

// Operator texts of CheckList.
std::string NothingToRunText(const std::string& notice);
std::string RunAnywayText(const std::string& notice);

} // namespace kvn
