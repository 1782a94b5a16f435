#pragma once
// The names of the digital inputs and outputs, from the controller's "IO_Definitions" file:
// a header line such as ";IO DEFS 501,601" gives the M-variables of input 1 and output 1,
// and the "#define NAME M601" lines after it name single bits.
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct IoDef {
    std::string name;
    int mvar = 0; // 0: the line names no M-variable
};

struct IoDefs {
    bool header = false;
    int inBase = 0;  // M-variable of input 1
    int outBase = 0; // M-variable of output 1
    std::vector<IoDef> defs; // in file order
};

// Lines end at CR, CR LF or LF; tabs count as blanks.
IoDefs ParseIoDefs(std::string_view text);

// Cell index (column-major, 16 to a column; 0..31 inputs, 32..95 outputs) that names M-variable
// m, or -1 when the bases do not place it on the panel.
int IoCellIndex(int m, int inBase, int outBase);

} // namespace kvn
