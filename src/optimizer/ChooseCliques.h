#pragma once
// Choosing the head positions that become strokes: first the cliques that dominate all
// their rivals for some hole, then a greedy cover of each clump of cliques that share holes.
#include <vector>

#include "optimizer/Cliques.h"

namespace kvn {

class EventPump;

struct ChosenRec {
    int clique = 0;
    std::vector<CoverEntry> column; // holes the stroke drills, in hole order, with spindles
};

// Appends the clique and a copy of what it drills now.
void RecordChoice(const CoverTable& table, int clique, std::vector<ChosenRec>& chosen);

// Takes every hole clique c drills away from clique k; true when k is left drilling nothing
// (k is then retired). `inC` must mark c's holes with `stamp`.
bool SubtractClique(CoverTable& table, const std::vector<unsigned>& inC, unsigned stamp, int k);

std::vector<ChosenRec> ChooseCliques(CoverTable& table, int holeCount, EventPump& pump);

} // namespace kvn
