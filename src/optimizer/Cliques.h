#pragma once
// Candidate head positions (cliques) and the cover table: which spindle drills which hole
// when the head stands at which clique.
//
// The table is kept sparse: per clique the holes it drills (in hole order) with their
// spindles, and per hole the cliques that drill it (in clique order). A pegboard gives
// cliques by the hundred thousand; a dense holes-by-cliques table would not fit.
#include <cstdint>
#include <vector>

#include "optimizer/DrillData.h"

namespace kvn {

class EventPump;

struct CliqueRec {
    float X = 0, Y = 0, Z = 0;
    int Tool = 0; // reference spindle
    int Hole = 0; // generating hole
    bool Used = false;
    int Count = 0; // holes still drilled; a hole two spindles can reach counts twice
    int Face = 0;
};

struct CoverEntry {
    int hole = 0;
    int spindle = 0; // 0 once the hole has been taken away from the clique
};

struct CoverTable {
    // Cliques numbered from 0 in the order found.
    std::vector<CliqueRec> cliques;
    // Entries of clique k: entries[first[k]] .. entries[first[k + 1] - 1], in hole order.
    std::vector<std::uint32_t> first;
    std::vector<CoverEntry> entries;
    // Distinct holes each clique still drills (Count minus the double counts).
    std::vector<int> live;
    // Cliques that drill hole h: refs[holeFirst[h]] .. refs[holeFirst[h + 1] - 1], in
    // clique order, each as the index of the entry in `entries`.
    std::vector<std::uint32_t> holeFirst;
    std::vector<std::uint32_t> refs;
    std::vector<int> entryClique; // owner clique of each entry

    int CliqueCount() const { return static_cast<int>(cliques.size()); }
    const CoverEntry* Begin(int k) const { return entries.data() + first[k]; }
    const CoverEntry* End(int k) const { return entries.data() + first[k + 1]; }
    CoverEntry* Begin(int k) { return entries.data() + first[k]; }
    CoverEntry* End(int k) { return entries.data() + first[k + 1]; }
};

// Lists the candidate head positions, each position once per family of equivalent spindles.
std::vector<CliqueRec> FindCliques(const DrillJob& job);

// Fills the cover table for the cliques found.
CoverTable FillCoverTable(const DrillJob& job, std::vector<CliqueRec> cliques, EventPump& pump);

// Builds the per-hole side of the table from the per-clique side.
void IndexHoles(CoverTable& table, int nHoles);

} // namespace kvn
