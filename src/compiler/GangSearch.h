#pragma once
// The search for rows of equal holes that a gang drill (a vertical tool with several bits in
// a row) drills in one stroke. The order of the sort decides which strokes are found, so the
// sort is the machine's own quicksort, not a library sort.
#include "machine/ToolTable.h"
#include "optimizer/HoleRec.h"

namespace kvn {

// Sorts entries lo to hi of the list on X (byX) or Y, in place.
void SortHoles(HoleList& holes, int lo, int hi, bool byX);

// Runs the search with every gang drill of the table. Holes covered by a gang stroke leave
// the list and the strokes are appended at its end, tagged with the tool number. Returns
// the number of gang strokes.
int FindGangHoles(HoleList& holes, const ToolTable& tools);

} // namespace kvn
