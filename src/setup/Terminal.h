#pragma once
// The controller terminal: the command sheet, whose replies are written under the command,
// and the list of control-character commands.
#include <string>

#include "platform/Grid.h"

namespace kvn {

struct PmacErrorState;

inline constexpr int kTerminalRows = 500;
inline constexpr int kControlChars = 26;

Grid MakeTerminalGrid();
// Row n names control character n (Ctrl-A is 1); a few rows are empty.
Grid MakeControlCharGrid();

// Writes a reply under the active row: one row per carriage-return-separated piece, up to
// the first empty piece, the active cell moving down with each. A bare acknowledge shows as
// "OK". A pending link error is written in place of the first piece and into longMsg as its
// number and meaning, then cleared. The active cell ends on the empty row under the reply,
// ready for the next command; at the last row the sheet moves up.
void WriteTerminalReply(Grid& term, const std::string& reply, PmacErrorState& errors,
                        std::string& longMsg);

// A reply in one line for the message label: acknowledges as "OK", other control characters
// dropped, lines separated by two blanks.
std::string OneLineReply(const std::string& reply);

} // namespace kvn
