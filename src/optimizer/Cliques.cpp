/*
 * FindCliques lists the head positions that put some spindle exactly over some hole, keeping each
 * exact position once per family of equivalent spindles. FillCoverTable then records, for each
 * clique, every hole the reference spindle's partners reach from that position, one spindle per
 * hole, in hole order. IndexHoles turns those per-clique entries into a per-hole index. The calls
 * must run in that order, because IndexHoles reads `first` and `entries` as the fill leaves them,
 * including the closing sentinel of `first`.
 */
#include "optimizer/Cliques.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

#include "optimizer/EventPump.h"
#include "optimizer/HoleGrid.h"

namespace kvn {

namespace {

// Exact position key; -0 and +0 are the same position.
std::uint64_t PositionKey(float x, float y) {
    // Adding 0.0f turns -0.0f into +0.0f, so both zeros give the same bit pattern; x fills the
    // high 32 bits and y the low 32.
    return (std::uint64_t{std::bit_cast<std::uint32_t>(x + 0.0f)} << 32) |
           std::bit_cast<std::uint32_t>(y + 0.0f);
}

} // namespace

std::vector<CliqueRec> FindCliques(const DrillJob& job) {
    std::vector<CliqueRec> cliques;
    // Cliques at one exact position, chained through `next` from the newest.
    std::unordered_map<std::uint64_t, int> newestAt;
    std::vector<int> next;
    newestAt.reserve(job.holes.size() * 4);

    // Walks the chain of cliques already at this key and refuses the position if any of them has a
    // spindle of the same kind, length and diameter; `newest` returns the chain head (-1 if none)
    // for `add` to link behind.
    auto isNew = [&](std::uint64_t key, int tool, int& newest) {
        auto it = newestAt.find(key);
        newest = it == newestAt.end() ? -1 : it->second;
        for (int k = newest; k >= 0; k = next[k])
            if (IsSameSpindleKind(job, cliques[k].Tool, tool, true)) return false;
        return true;
    };
    auto add = [&](int hole, int tool, float x, float y, std::uint64_t key, int newest) {
        const HoleRec& h = job.holes[hole];
        CliqueRec c;
        c.X = x;
        c.Y = y;
        c.Z = h.Z;
        c.Tool = tool;
        c.Hole = hole;
        c.Face = h.P;
        cliques.push_back(c);
        next.push_back(newest);
        // The new clique becomes the chain head and `next` keeps the old head, so every chain ends
        // in -1.
        newestAt[key] = static_cast<int>(cliques.size()) - 1;
    };

    for (int j = 1; j <= job.HoleCount(); ++j) {
        const HoleRec& h = job.holes[j];
        const int t = job.assigned[j];
        // A tagged hole yields at most one clique, for its tag tool; compatibility is not tested
        // here, only that the tag names a tool.
        if (t != 0) {
            if (!job.IsTool(t))
                continue; // a tag that names no tool: no head position can drill the hole
            const float x = h.X - job.tools[t].X;
            const float y = h.Y - job.tools[t].Y;
            const std::uint64_t key = PositionKey(x, y);
            int newest;
            if (isNew(key, t, newest)) add(j, t, x, y, key, newest);
            continue;
        }
        // Tools are tried in index order, so when equivalent spindles give the same position, the
        // lowest-numbered tool becomes the reference.
        for (int i = 1; i <= job.ToolCount(); ++i) {
            if (!IsToolCompatible(job, i, j)) continue;
            const float x = h.X - job.tools[i].X;
            const float y = h.Y - job.tools[i].Y;
            const std::uint64_t key = PositionKey(x, y);
            int newest;
            if (isNew(key, i, newest)) add(j, i, x, y, key, newest);
        }
    }
    return cliques;
}

CoverTable FillCoverTable(const DrillJob& job, std::vector<CliqueRec> cliques, EventPump& pump) {
    CoverTable table;
    table.cliques = std::move(cliques);
    const int nCliques = table.CliqueCount();
    const int nHoles = job.HoleCount();
    const HoleGrid grid(job.holes);
    const std::vector<std::vector<int>> partners = PartnerSpindles(job);

    table.first.reserve(nCliques + 1);
    table.live.reserve(nCliques);
    std::vector<CoverEntry> found; // (hole, spindle) pairs of one clique
    std::vector<int> near;

    for (int k = 0; k < nCliques; ++k) {
        CliqueRec& c = table.cliques[k];
        const int a = c.Hole;
        const int b = c.Tool;
        found.clear();
        // For each partner i, the spindle stands at the clique point plus i's offset; the
        // reference spindle b itself is not among the partners.
        for (int i : partners[b]) {
            const DrillToolRec& t = job.tools[i];
            const float sx = c.X + t.X;
            const float sy = c.Y + t.Y;
            grid.Near(sx, sy, near);
            for (int j : near) {
                // The generating hole is skipped here and added once with b below, so it is always
                // in the clique even if the tolerance test would reject it.
                if (j == a || !IsUnderSpindle(job.holes[j], sx, sy, c.Z)) continue;
                const int tag = job.assigned[j];
                // A tagged hole accepts only its tag spindle; an untagged one accepts any
                // compatible spindle.
                if (tag != 0 ? tag == i : IsToolCompatible(job, i, j)) found.push_back({j, i});
            }
        }
        found.push_back({a, b});
        // Count is taken before duplicates are dropped, so a hole that two spindles reach counts
        // twice.
        c.Count = static_cast<int>(found.size());
        // Where two spindles reach one hole, the later spindle stays.
        std::sort(found.begin(), found.end(), [](const CoverEntry& p, const CoverEntry& q) {
            return p.hole != q.hole ? p.hole < q.hole : p.spindle < q.spindle;
        });
        table.first.push_back(static_cast<std::uint32_t>(table.entries.size()));
        for (std::size_t e = 0; e < found.size(); ++e) {
            // After the sort, duplicates are adjacent and only the last of each run survives,
            // which is the highest spindle number; e.g. (7,3),(7,5) keeps (7,5).
            if (e + 1 < found.size() && found[e + 1].hole == found[e].hole) continue;
            // The generating hole keeps the reference spindle.
            table.entries.push_back(found[e].hole == a ? CoverEntry{a, b} : found[e]);
        }
        // live is the number of distinct holes just written for this clique.
        table.live.push_back(static_cast<int>(table.entries.size() - table.first.back()));
        pump.Tick();
    }
    // The closing sentinel lets first[k + 1] bound the last clique's entries.
    table.first.push_back(static_cast<std::uint32_t>(table.entries.size()));

    IndexHoles(table, nHoles);
    return table;
}

void IndexHoles(CoverTable& table, int nHoles) {
    // A counting sort by hole that keeps the clique order within each hole.
    const int nCliques = table.CliqueCount();
    table.entryClique.resize(table.entries.size());
    // Counts are stored one slot ahead, at hole+1, so that the prefix sum leaves holeFirst[h] at
    // the start of hole h; e.g. counts 0,0,2,1 become 0,0,2,3.
    table.holeFirst.assign(nHoles + 2, 0);
    for (int k = 0; k < nCliques; ++k)
        for (std::uint32_t e = table.first[k]; e < table.first[k + 1]; ++e) {
            table.entryClique[e] = k;
            ++table.holeFirst[table.entries[e].hole + 1];
        }
    for (int h = 1; h <= nHoles + 1; ++h)
        table.holeFirst[h] += table.holeFirst[h - 1];
    table.refs.resize(table.entries.size());
    // `fill` starts at each hole's first slot. Entries are visited in increasing order, and those
    // are grouped by increasing clique, so each hole's refs come out in clique order.
    std::vector<std::uint32_t> fill(table.holeFirst.begin(), table.holeFirst.end() - 1);
    for (std::uint32_t e = 0; e < table.entries.size(); ++e)
        table.refs[fill[table.entries[e].hole]++] = e;
}

} // namespace kvn
