#pragma once
// Takes hole statements (G81, G185, G186, G187 with a diameter word R54=) out of the program
// into the hole list, so that the drilling head can drill them as one optimised block.
#include <string>

#include "compiler/LineBorePositions.h"
#include "optimizer/HoleRec.h"

namespace kvn {

class StatementScanner;

// Appends the holes of a line to the list; returns whether the line was taken. A line bore
// with a pitch of 0 or less is left in the program with the message "Linebore Pitch was
// Zero".
bool CollectHoles(StatementScanner& scanner, const std::string& line, int gWord, HoleList& holes);

} // namespace kvn
