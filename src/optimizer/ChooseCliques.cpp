#include "optimizer/ChooseCliques.h"

#include <queue>
#include <set>

#include "optimizer/EventPump.h"

namespace kvn {

void RecordChoice(const CoverTable& table, int clique, std::vector<ChosenRec>& chosen) {
    ChosenRec rec;
    rec.clique = clique;
    for (const CoverEntry* e = table.Begin(clique); e != table.End(clique); ++e)
        if (e->spindle > 0) rec.column.push_back(*e);
    chosen.push_back(std::move(rec));
}

bool SubtractClique(CoverTable& table, const std::vector<unsigned>& inC, unsigned stamp, int k) {
    CliqueRec& clique = table.cliques[k];
    int removed = 0;
    int firstLeft = 0;
    for (CoverEntry* e = table.Begin(k); e != table.End(k); ++e) {
        if (e->spindle <= 0) continue;
        if (inC[e->hole] == stamp) {
            e->spindle = 0;
            --clique.Count;
            --table.live[k];
            ++removed;
        } else if (firstLeft == 0) {
            firstLeft = e->spindle;
        }
    }
    if (removed > 0) clique.Tool = firstLeft;
    // A hole two spindles reach is counted twice, so Count can stay above 0 after the last
    // hole has gone; what decides is whether the clique still drills anything.
    return table.live[k] == 0;
}

namespace {

class Chooser {
  public:
    Chooser(CoverTable& table, int holeCount, EventPump& pump)
        : t_(table), nHoles_(holeCount), pump_(pump), holeMark_(holeCount + 1, 0),
          cliqueMark_(table.CliqueCount(), 0), changedAt_(table.CliqueCount(), 0) {}

    std::vector<ChosenRec> Run() {
        Dominant();
        Clumps();
        return std::move(chosen_);
    }

  private:
    bool Used(int k) const { return t_.cliques[k].Used; }

    // Marks the holes clique p drills with a fresh stamp.
    unsigned MarkHoles(int p) {
        ++holeStamp_;
        for (const CoverEntry* e = t_.Begin(p); e != t_.End(p); ++e)
            if (e->spindle > 0) holeMark_[e->hole] = holeStamp_;
        return holeStamp_;
    }

    // Calls f once for every other clique that still drills one of p's holes: the only
    // cliques a choice of p can change.
    template <class F> void ForSharing(int p, F f) {
        ++cliqueStamp_;
        for (const CoverEntry* e = t_.Begin(p); e != t_.End(p); ++e) {
            if (e->spindle <= 0) continue;
            for (std::uint32_t r = t_.holeFirst[e->hole]; r < t_.holeFirst[e->hole + 1]; ++r) {
                const std::uint32_t ref = t_.refs[r];
                const int q = t_.entryClique[ref];
                if (q == p || t_.entries[ref].spindle <= 0 || cliqueMark_[q] == cliqueStamp_)
                    continue;
                cliqueMark_[q] = cliqueStamp_;
                f(q);
            }
        }
    }

    void Retire(int k) {
        t_.cliques[k].Used = true;
        changedAt_[k] = ++clock_;
    }

    // Stage 1: a clique that drills everything its rivals for a hole drill loses nothing by
    // being taken. Passes repeat while they find one.
    void Dominant() {
        std::vector<char> done(nHoles_ + 1, 0);
        // When a hole was last examined without result; it needs a new look only once one
        // of its cliques has changed since.
        std::vector<unsigned long> examinedAt(nHoles_ + 1, 0);
        std::vector<int> cands;
        bool chose = true;
        while (chose) {
            chose = false;
            for (int i = 1; i <= nHoles_; ++i) {
                if (done[i]) continue;
                pump_.Tick();
                cands.clear();
                bool changed = examinedAt[i] == 0;
                for (std::uint32_t r = t_.holeFirst[i]; r < t_.holeFirst[i + 1]; ++r) {
                    const std::uint32_t ref = t_.refs[r];
                    const int q = t_.entryClique[ref];
                    changed = changed || changedAt_[q] >= examinedAt[i];
                    if (!Used(q) && t_.entries[ref].spindle > 0) cands.push_back(q);
                }
                if (cands.empty()) {
                    done[i] = 1;
                    continue;
                }
                if (!changed) continue;
                examinedAt[i] = ++clock_;
                ++holeStamp_;
                int unionSize = 0;
                for (int q : cands)
                    for (const CoverEntry* e = t_.Begin(q); e != t_.End(q); ++e)
                        if (e->spindle > 0 && holeMark_[e->hole] != holeStamp_) {
                            holeMark_[e->hole] = holeStamp_;
                            ++unionSize;
                        }
                int p = -1;
                for (int q : cands)
                    if (t_.live[q] == unionSize) {
                        p = q;
                        break;
                    }
                if (p < 0) continue;
                RecordChoice(t_, p, chosen_);
                for (int q : cands)
                    Retire(q);
                done[i] = 1;
                chose = true;
                const unsigned s = MarkHoles(p);
                ForSharing(p, [&](int q) {
                    if (Used(q)) return;
                    changedAt_[q] = ++clock_;
                    if (SubtractClique(t_, holeMark_, s, q)) Retire(q);
                });
            }
        }
    }

    // Stage 2: cliques linked by shared holes form a clump; each clump is covered greedily,
    // always by the member that still drills the most.
    void Clumps() {
        const int nCliques = t_.CliqueCount();
        std::vector<int> clumpOf(nCliques, -1), candOf(nCliques, -1), holeClump(nHoles_ + 1, -1);
        std::vector<int> members, position(nCliques, 0);
        std::vector<char> closed(nCliques, 0);
        std::set<int> waiting;

        for (int seed = 0; seed < nCliques; ++seed) {
            if (Used(seed)) continue;
            const int id = seed;
            members.clear();
            waiting.clear();
            auto join = [&](int q) {
                position[q] = static_cast<int>(members.size());
                members.push_back(q);
                clumpOf[q] = id;
                for (const CoverEntry* e = t_.Begin(q); e != t_.End(q); ++e) {
                    if (e->spindle <= 0 || holeClump[e->hole] == id) continue;
                    holeClump[e->hole] = id;
                    for (std::uint32_t r = t_.holeFirst[e->hole]; r < t_.holeFirst[e->hole + 1];
                         ++r) {
                        const std::uint32_t ref = t_.refs[r];
                        const int c = t_.entryClique[ref];
                        if (c > seed && !Used(c) && clumpOf[c] != id && candOf[c] != id &&
                            t_.entries[ref].spindle > 0) {
                            candOf[c] = id;
                            waiting.insert(c);
                        }
                    }
                }
            };
            join(seed);
            // Sweeps in clique order: a clique joins when the sweep reaches it and it shares
            // a hole with the clump so far; one it shares a hole with only through a later
            // member waits for the next sweep.
            int pos = seed;
            while (!waiting.empty()) {
                auto it = waiting.upper_bound(pos);
                if (it == waiting.end()) {
                    pos = seed;
                    continue;
                }
                const int q = *it;
                waiting.erase(it);
                join(q);
                pos = q;
            }
            for (int m : members)
                Retire(m);
            Cover(members, position, clumpOf, closed, id);
        }
    }

    void Cover(const std::vector<int>& members, const std::vector<int>& position,
               const std::vector<int>& clumpOf, std::vector<char>& closed, int id) {
        // Largest Count first, the earliest member on equal Counts; stale entries skipped.
        std::priority_queue<std::pair<int, int>> best;
        for (std::size_t p = 0; p < members.size(); ++p)
            best.emplace(t_.cliques[members[p]].Count, -static_cast<int>(p));
        std::size_t open = members.size();
        while (open > 0) {
            int taken = -1;
            while (!best.empty()) {
                const auto [count, negPos] = best.top();
                const int m = members[-negPos];
                if (closed[m] || t_.cliques[m].Count != count) {
                    best.pop();
                    continue;
                }
                if (count > 0) taken = m;
                break;
            }
            if (taken < 0) break;
            best.pop();
            pump_.Tick();
            RecordChoice(t_, taken, chosen_);
            closed[taken] = 1;
            --open;
            const unsigned s = MarkHoles(taken);
            ForSharing(taken, [&](int q) {
                if (clumpOf[q] != id || closed[q]) return;
                if (SubtractClique(t_, holeMark_, s, q)) {
                    closed[q] = 1;
                    --open;
                } else {
                    best.emplace(t_.cliques[q].Count, -position[q]);
                }
            });
        }
    }

    CoverTable& t_;
    int nHoles_;
    EventPump& pump_;
    std::vector<ChosenRec> chosen_;
    std::vector<unsigned> holeMark_;
    unsigned holeStamp_ = 0;
    std::vector<unsigned> cliqueMark_;
    unsigned cliqueStamp_ = 0;
    std::vector<unsigned long> changedAt_;
    unsigned long clock_ = 0;
};

} // namespace

std::vector<ChosenRec> ChooseCliques(CoverTable& table, int holeCount, EventPump& pump) {
    return Chooser(table, holeCount, pump).Run();
}

} // namespace kvn
