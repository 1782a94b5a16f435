#pragma once
// The definitions behind the two message panels: system messages (bits of the controller's
// status words, from KVN.INI) and machine messages (bits of M5, named in the controller's
// "IO_Definitions" file). The status replies themselves are read by controller/ControllerDialect.h.
#include <array>
#include <string>
#include <string_view>

namespace kvn {

inline constexpr int kSystemMessages = 24;
inline constexpr int kMachineMessageCols = 4;
inline constexpr int kMachineMessageRows = 6;

struct SysMsgDef {
    int word = 0; // 1..6; 0 switches the definition off
    int half = 0;
    int bit = 0;
    std::string text;
};

// "word, half, bit, text" as stored under "SystemMessages"/"MsgN".
SysMsgDef ParseSystemMessageDef(std::string_view value);

struct MachineMessageDefs {
    int inputBase = 0;   // first number of the header: digital inputs of the I/O panel
    int outputBase = 0;  // second: digital outputs
    int messageBase = 0; // third: address number of M5's bit 0
    std::array<std::string, 24> names{}; // by bit index; underscores shown as blanks
    std::string restartAddress;          // address of the RESTART definition
    int restartCol = 0;                  // its cell in the panel, 0 when there is none
    int restartRow = 0;
};

// Reads the text of an "IO_Definitions" file. Lines may end with CR, CR LF or LF.
MachineMessageDefs ParseIoDefinitions(std::string_view text);

// Panel cell of bit index i (0..23): column i div 6 + 1, row i mod 6 + 1.
inline int MsgCol(int bit) {
    return bit / kMachineMessageRows + 1;
}
inline int MsgRow(int bit) {
    return bit % kMachineMessageRows + 1;
}

} // namespace kvn
