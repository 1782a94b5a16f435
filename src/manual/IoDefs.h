#pragma once
// The names of the digital inputs and outputs, from the controller's "IO_Definitions" file:
// a header line such as ";IO DEFS 501,601,640" gives the M-variables of input 1 and output 1
// (and, third, the address number of bit 0 of the machine messages), and the
// "#define NAME M601" lines after it name single bits.
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct IoDef {
    std::string name;
    int mvar = 0;     // 0: the line names no M-variable
    std::string addr; // the text after the name, trimmed ("M601", "m601->Y:$FFC2,8")
};

struct IoDefs {
    bool header = false;
    int inBase = 0;          // M-variable of input 1
    int outBase = 0;         // M-variable of output 1
    int thirdBase = 0;       // third number of the header
    std::vector<IoDef> defs; // in file order
};

enum class IoDefTabs { AsBlanks, AsWritten };

// Lines end at CR, CR LF or LF; tabs count as blanks unless told to keep them.
IoDefs ParseIoDefs(std::string_view text, IoDefTabs tabs = IoDefTabs::AsBlanks);

// Cell index (column-major, 16 to a column; 0..31 inputs, 32..95 outputs) that names M-variable
// m, or -1 when the bases do not place it on the panel.
int IoCellIndex(int m, int inBase, int outBase);

} // namespace kvn
