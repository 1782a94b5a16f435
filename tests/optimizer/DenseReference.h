/*
 * Fill turns every hole into candidate head positions and records, per position, which spindle
 * drills which hole. Choose then picks strokes in two stages: holes with a dominant clique first,
 * then a greedy pass over clumps of leftover cliques. Tour and Sequence order the resulting hits.
 * OptimizeDrilling runs these steps and writes log lines that the differential tests compare with
 * the real optimizer's. The Table is the only shared state: Choose marks cliques Used, lowers
 * their Count and rewrites their Tool, and those updated records go on to BuildHits.
 */
#pragma once
// The drilling optimizer written the straightforward way: a dense table of holes by cliques
// filled by trying every spindle on every hole for every clique, and every choice scanning
// everything. Slow beyond a few hundred holes; kept as the yardstick the real optimizer
// must match stroke for stroke.
#include <cmath>
#include <cstdint>
#include <vector>

#include "log/CompileStatusLog.h"
#include "optimizer/ChooseCliques.h"
#include "optimizer/Cliques.h"
#include "optimizer/DrillData.h"
#include "optimizer/DrillHits.h"
#include "optimizer/EventPump.h"
#include "util/Numbers.h"

namespace kvn::dense {

// One record and one column per clique. A column has a slot per hole, with slot 0 unused. Each
// slot holds the spindle that drills that hole from the clique's head position, or 0 when none
// does.
struct Table {
    std::vector<CliqueRec> cliques;
    std::vector<std::vector<std::int16_t>> cover; // cover[clique][hole]
};

// A position counts as taken only on exact float equality of X and Y with an existing clique whose
// tool IsSameSpindleKind accepts with its last argument true. So two holes that put the head on
// the same spot with matching spindles yield one clique.
inline bool IsNewClique(const DrillJob& job, const std::vector<CliqueRec>& cliques, float x,
                        float y, int t) {
    for (const CliqueRec& c : cliques)
        if (c.X == x && c.Y == y && IsSameSpindleKind(job, c.Tool, t, true)) return false;
    return true;
}

// The clique takes its depth and face from the hole that created it, and that hole stays its
// reference hole when Fill builds the column.
inline void AddClique(const DrillJob& job, std::vector<CliqueRec>& cliques, int hole, int tool,
                      float x, float y) {
    CliqueRec c;
    c.X = x;
    c.Y = y;
    c.Z = job.holes[hole].Z;
    c.Tool = tool;
    c.Hole = hole;
    c.Face = job.holes[hole].P;
    cliques.push_back(c);
}

inline Table Fill(const DrillJob& job) {
    Table t;
    const int n = job.HoleCount();
    for (int j = 1; j <= n; ++j) {
        const HoleRec& h = job.holes[j];
        const int a = job.assigned[j];
        // A hole with an assigned tool only places the head under that tool, and an assigned
        // number that is not a tool places nothing. A hole without one tries every tool that
        // IsToolCompatible accepts.
        if (a != 0) {
            if (!job.IsTool(a)) continue;
            // The head position is the hole position minus the spindle offset, so spindle a lands
            // exactly on the hole.
            const float x = h.X - job.tools[a].X, y = h.Y - job.tools[a].Y;
            if (IsNewClique(job, t.cliques, x, y, a)) AddClique(job, t.cliques, j, a, x, y);
            continue;
        }
        for (int i = 1; i <= job.ToolCount(); ++i) {
            const float x = h.X - job.tools[i].X, y = h.Y - job.tools[i].Y;
            if (IsNewClique(job, t.cliques, x, y, i) && IsToolCompatible(job, i, j))
                AddClique(job, t.cliques, j, i, x, y);
        }
    }
    // Second pass: with every position known, each column is filled by testing every other hole
    // against the spindles of the reference tool's kind.
    for (CliqueRec& c : t.cliques) {
        std::vector<std::int16_t> col(n + 1, 0);
        const int a = c.Hole, b = c.Tool;
        col[a] = static_cast<std::int16_t>(b);
        // Count counts spindle hits, not holes. When two spindles both fit a hole, both increment
        // it while col[j] keeps the later one in tool order, so a hole reached twice adds 2.
        c.Count = 1;
        for (int j = 1; j <= n; ++j) {
            if (j == a) continue;
            const HoleRec& h = job.holes[j];
            const int i = job.assigned[j];
            if (i != 0) {
                // An assigned hole is tested only against its own tool. Spindle b is never tested
                // on another hole, so in this column it drills only the reference hole a.
                if (job.IsTool(i) &&
                    IsUnderSpindle(h, c.X + job.tools[i].X, c.Y + job.tools[i].Y, c.Z) && i != b &&
                    IsSameSpindleKind(job, i, b, false)) {
                    col[j] = static_cast<std::int16_t>(i);
                    ++c.Count;
                }
                continue;
            }
            for (int k = 1; k <= job.ToolCount(); ++k) {
                if (k == b) continue;
                if (IsUnderSpindle(h, c.X + job.tools[k].X, c.Y + job.tools[k].Y, c.Z) &&
                    IsToolCompatible(job, k, j) && IsSameSpindleKind(job, k, b, false)) {
                    col[j] = static_cast<std::int16_t>(k);
                    ++c.Count;
                }
            }
        }
        t.cover.push_back(std::move(col));
    }
    return t;
}

inline bool Drills(const Table& t, int k, int h) {
    return t.cover[k][h] > 0;
}

// Pairs are listed in ascending hole order from the clique's current column, so holes already
// taken by SubtractClique are left out.
inline void RecordChoice(const Table& t, int k, std::vector<ChosenRec>& chosen) {
    ChosenRec rec;
    rec.clique = k;
    for (std::size_t h = 1; h < t.cover[k].size(); ++h)
        if (t.cover[k][h] > 0) rec.column.push_back({static_cast<int>(h), t.cover[k][h]});
    chosen.push_back(std::move(rec));
}

// With the fix: a clique left drilling nothing is retired whatever its count says.
inline bool SubtractClique(Table& t, int c, int k) {
    // Removes from column k every hole that column c drills, taking one off Count per hole even
    // where Count had counted it twice, and notes the spindle of the lowest hole k keeps. Tool
    // changes only when something was removed, and becomes 0 when nothing is left. Example: X
    // covers holes 2 and 3 with count 3. Losing both leaves count 1 with left false, so true is
    // returned.
    int removed = 0, noted = 0;
    bool left = false;
    for (std::size_t h = 1; h < t.cover[k].size(); ++h) {
        if (t.cover[c][h] > 0 && t.cover[k][h] > 0) {
            t.cover[k][h] = 0;
            --t.cliques[k].Count;
            ++removed;
        }
        // This runs after the zeroing above, so a hole just taken from k cannot become its first
        // remaining hole.
        if (t.cover[k][h] > 0 && !left) {
            left = true;
            noted = t.cover[k][h];
        }
    }
    if (removed > 0) t.cliques[k].Tool = noted;
    return t.cliques[k].Count == 0 || !left;
}

inline std::vector<ChosenRec> Choose(Table& t, int n) {
    std::vector<ChosenRec> chosen;
    const int K = static_cast<int>(t.cliques.size());
    std::vector<char> done(n + 1, 0);
    bool chose = true;
    // Stage 1 passes over the holes in order until a whole pass chooses nothing. A hole with no
    // open candidate is closed. Otherwise the first candidate whose hole set equals the union of
    // all candidates' sets drills it. Without such a clique the hole waits for the next pass, when
    // subtractions may have shrunk its candidates.
    while (chose) {
        chose = false;
        for (int i = 1; i <= n; ++i) {
            if (done[i]) continue;
            std::vector<int> cands;
            for (int k = 0; k < K; ++k)
                if (!t.cliques[k].Used && Drills(t, k, i)) cands.push_back(k);
            if (cands.empty()) {
                done[i] = 1;
                continue;
            }
            std::vector<char> u(n + 1, 0);
            for (int k : cands)
                for (int h = 1; h <= n; ++h)
                    u[h] = u[h] || Drills(t, k, h);
            // Only the first candidate matching u is taken, so among twins the lower index wins.
            int p = -1;
            for (int k : cands) {
                bool same = true;
                for (int h = 1; h <= n && same; ++h)
                    same = (Drills(t, k, h) != 0) == (u[h] != 0);
                if (same) {
                    p = k;
                    break;
                }
            }
            if (p < 0) continue;
            RecordChoice(t, p, chosen);
            // Every candidate for hole i is retired, not only p: since p matches the union, each
            // other candidate's holes lie inside p's set.
            for (int k : cands)
                t.cliques[k].Used = true;
            done[i] = 1;
            chose = true;
            // p's holes are taken from every clique still open, and those left empty are retired
            // before the next hole is looked at.
            for (int q = 0; q < K; ++q)
                if (!t.cliques[q].Used && SubtractClique(t, p, q)) t.cliques[q].Used = true;
        }
    }
    // Stage 2 groups the open cliques into clumps linked by shared holes. Sweeping only q > i is
    // enough, because any open clique below i joined an earlier clump and was marked Used there.
    for (int i = 0; i < K; ++i) {
        if (t.cliques[i].Used) continue;
        std::vector<int> members{i};
        std::vector<char> s(n + 1, 0), member(K, 0);
        member[i] = 1;
        for (int h = 1; h <= n; ++h)
            s[h] = Drills(t, i, h);
        bool added = true;
        // Sweeps repeat until one adds nothing. s is the union of the members' holes, and members
        // join in the order found, which later breaks ties.
        while (added) {
            added = false;
            for (int q = i + 1; q < K; ++q) {
                if (t.cliques[q].Used || member[q]) continue;
                bool shares = false;
                for (int h = 1; h <= n && !shares; ++h)
                    shares = s[h] && Drills(t, q, h);
                if (!shares) continue;
                members.push_back(q);
                member[q] = 1;
                for (int h = 1; h <= n; ++h)
                    s[h] = s[h] || Drills(t, q, h);
                added = true;
            }
        }
        for (int m : members)
            t.cliques[m].Used = true;
        std::vector<char> closed(members.size(), 0);
        // Greedy within the clump: it takes the open member with the largest Count, the earliest
        // in member order on equal counts, and never a member whose Count is 0. Each choice is
        // subtracted from the open members, closing those it empties.
        for (;;) {
            int best = -1;
            for (std::size_t m = 0; m < members.size(); ++m)
                if (!closed[m] && t.cliques[members[m]].Count > 0 &&
                    (best < 0 || t.cliques[members[m]].Count > t.cliques[members[best]].Count))
                    best = static_cast<int>(m);
            if (best < 0) break;
            RecordChoice(t, members[best], chosen);
            closed[best] = 1;
            for (std::size_t m = 0; m < members.size(); ++m)
                if (!closed[m] && SubtractClique(t, members[best], members[m])) closed[m] = 1;
            bool all = true;
            for (char c : closed)
                all = all && c;
            if (all) break;
        }
    }
    return chosen;
}

// The tour as first written: a bound that shrinks to the nearest hit so far; a step whose
// bound no hit beats takes the nearest hit, the lowest index on equal distances.
inline std::vector<int> Tour(const std::vector<DrillHitRec>& hits, float w, float lu, float hu,
                             float& total) {
    const int n = static_cast<int>(hits.size());
    std::vector<char> visited(n, 0);
    std::vector<int> tour;
    // The walk starts at (lu, hu) and measures with X scaled by w. total sums the unscaled
    // distances, so tours built with different weights compare on true length.
    float cx = lu, cy = hu;
    total = 0;
    for (int i = 0; i < n; ++i) {
        float bound = lu * w + hu;
        int pick = -1;
        float pickTrue = 0;
        for (int q = 0; q < n; ++q) {
            if (visited[q]) continue;
            const float dx = cx - hits[q].X, dy = cy - hits[q].Y;
            const float wx = dx * w;
            const float wd = std::sqrt(wx * wx + dy * dy);
            if (wd < bound) {
                bound = wd;
                pick = q;
                pickTrue = std::sqrt(dx * dx + dy * dy);
            }
        }
        if (pick < 0) {
            float best = 0;
            for (int q = 0; q < n; ++q) {
                if (visited[q]) continue;
                const float dx = cx - hits[q].X, dy = cy - hits[q].Y;
                const float wx = dx * w;
                const float wd = std::sqrt(wx * wx + dy * dy);
                if (pick < 0 || wd < best) {
                    best = wd;
                    pick = q;
                    pickTrue = std::sqrt(dx * dx + dy * dy);
                }
            }
        }
        total += pickTrue;
        visited[pick] = 1;
        tour.push_back(pick);
        cx = hits[pick].X;
        cy = hits[pick].Y;
    }
    return tour;
}

inline void Sequence(std::vector<DrillHitRec>& hits, const DrillJob& job) {
    if (hits.empty()) return;
    const float lu = Scaled(job.L, job.unitFactor), hu = Scaled(job.H, job.unitFactor);
    std::vector<int> best;
    float m = 0;
    // Each weight in kSequenceWeights yields one tour. The first is always kept, and a later one
    // replaces it only when strictly shorter, so equal totals keep the earlier weight.
    for (float w : kSequenceWeights) {
        float total = 0;
        std::vector<int> tour = Tour(hits, w, lu, hu, total);
        if (m == 0) m = total + 10.0f;
        if (total < m || best.empty()) {
            m = total;
            best = tour;
        }
    }
    std::vector<DrillHitRec> out;
    // The kept order is regrouped face by face in kFaceOrder order, keeping tour order within each
    // face.
    for (int face : kFaceOrder)
        for (int q : best)
            if (hits[q].Face == face) out.push_back(hits[q]);
    hits = out;
}

// Keeps the chosen columns beside the result, so tests can compare choices as well as strokes.
struct Outcome {
    OptimizerResult result;
    std::vector<ChosenRec> chosen;
};

inline Outcome OptimizeDrilling(OptimizerInput input, CompileStatusLog& log) {
    Outcome out;
    DrillJob job = PrepareJob(input);
    out.result.holeCount = job.HoleCount();
    log.Write("   Number of Holes:  " + NumText(static_cast<double>(job.HoleCount())));
    // With no holes, or below with no cliques, the result returns with ok still false. AssignTools
    // must run before Fill, which reads job.assigned.
    if (job.HoleCount() == 0) return out;
    AssignTools(job, log);
    log.Write("   Finding possible drill tool positions");
    Table t = Fill(job);
    out.result.cliqueCount = static_cast<int>(t.cliques.size());
    if (t.cliques.empty()) return out;
    out.chosen = Choose(t, job.HoleCount());
    // Only the clique records go into this table, with the Tool and Count that Choose's
    // subtractions left.
    CoverTable forHits;
    forHits.cliques = t.cliques;
    out.result.hits = BuildHits(job, forHits, out.chosen);
    log.Write("   Sequencing Head Positions");
    Sequence(out.result.hits, job);
    // Head travel is measured on the sequenced hits, before ConvertHitsBack.
    out.result.headTravel = HeadTravel(out.result.hits, job);
    ConvertHitsBack(out.result.hits, job);
    out.result.ok = true;
    return out;
}

} // namespace kvn::dense
