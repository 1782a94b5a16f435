#include "optimizer/ShortestTour.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include "optimizer/EventPump.h"

namespace kvn {

namespace {

// Candidates per point: the nearest of its own group, and a few of the groups before and
// after it for the joins between groups.
constexpr int kOwnCandidates = 10;
constexpr int kJoinCandidates = 4;
// Gains below this (in millimetres) are rounding, not improvement; it also keeps equal
// alternatives from swapping back and forth.
constexpr double kEps = 1e-7;

double Dist(double ax, double ay, double bx, double by) {
    const double dx = ax - bx, dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

using Candidate = std::pair<double, int>; // distance, node: compared in this order

// The nodes of one group sorted along the axis it spreads most on; the nearest of a point
// are found by walking outwards from its place until the axis gap exceeds the k-th best.
class SortedGroup {
  public:
    SortedGroup(std::vector<int> nodes, const std::vector<double>& xs,
                const std::vector<double>& ys)
        : nodes_(std::move(nodes)), xs_(xs), ys_(ys) {
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (int v : nodes_) {
            x0 = std::min(x0, xs[v]);
            x1 = std::max(x1, xs[v]);
            y0 = std::min(y0, ys[v]);
            y1 = std::max(y1, ys[v]);
        }
        byX_ = x1 - x0 >= y1 - y0;
        std::sort(nodes_.begin(), nodes_.end(), [this](int a, int b) {
            const double ka = Key(a), kb = Key(b);
            return ka < kb || (ka == kb && a < b);
        });
        keys_.reserve(nodes_.size());
        for (int v : nodes_)
            keys_.push_back(Key(v));
    }

    // Appends the k nodes nearest to `node` (itself left out) to `out`.
    void Nearest(int node, int k, std::vector<Candidate>& out) const {
        const double q = Key(node);
        const long size = static_cast<long>(nodes_.size());
        long hi = std::lower_bound(keys_.begin(), keys_.end(), q) - keys_.begin();
        long lo = hi - 1;
        std::vector<Candidate> heap; // max-heap of the best k so far
        while (lo >= 0 || hi < size) {
            const bool takeLo = hi >= size || (lo >= 0 && q - keys_[lo] <= keys_[hi] - q);
            const long at = takeLo ? lo-- : hi++;
            const double gap = std::fabs(keys_[at] - q);
            if (static_cast<int>(heap.size()) == k && gap > heap.front().first) break;
            const int v = nodes_[at];
            if (v == node) continue;
            const Candidate c{Dist(xs_[node], ys_[node], xs_[v], ys_[v]), v};
            if (static_cast<int>(heap.size()) < k) {
                heap.push_back(c);
                std::push_heap(heap.begin(), heap.end());
            } else if (c < heap.front()) {
                std::pop_heap(heap.begin(), heap.end());
                heap.back() = c;
                std::push_heap(heap.begin(), heap.end());
            }
        }
        out.insert(out.end(), heap.begin(), heap.end());
    }

  private:
    double Key(int v) const { return byX_ ? xs_[v] : ys_[v]; }

    std::vector<int> nodes_;
    std::vector<double> keys_;
    const std::vector<double>& xs_;
    const std::vector<double>& ys_;
    bool byX_ = true;
};

// The tour as an array of nodes by position: node 0 is the start point, fixed at position
// 0; node k + 1 is the k-th point of the order handed in. Groups are runs of positions that
// never change.
class Tour {
  public:
    Tour(const std::vector<TourPoint>& points, double x0, double y0, const std::vector<int>& order)
        : n_(static_cast<int>(order.size())) {
        xs_.resize(n_ + 1);
        ys_.resize(n_ + 1);
        xs_[0] = x0;
        ys_[0] = y0;
        pointOf_.assign(order.begin(), order.end());
        for (int k = 0; k < n_; ++k) {
            xs_[k + 1] = points[order[k]].x;
            ys_[k + 1] = points[order[k]].y;
        }
        t_.resize(n_ + 1);
        pos_.resize(n_ + 1);
        runOf_.assign(n_ + 1, -1);
        t_[0] = 0;
        for (int p = 1; p <= n_; ++p) {
            t_[p] = p;
            const bool newRun = p == 1 || points[order[p - 1]].group != points[order[p - 2]].group;
            if (newRun) {
                runFirst_.push_back(p);
                runLast_.push_back(p);
            }
            runOf_[p] = static_cast<int>(runFirst_.size()) - 1;
            runLast_.back() = p;
        }
        for (int p = 0; p <= n_; ++p)
            pos_[t_[p]] = p;
        inQueue_.assign(n_ + 1, 0);
    }

    void BuildCandidates() {
        const int runs = static_cast<int>(runFirst_.size());
        std::vector<SortedGroup> groups;
        groups.reserve(runs);
        for (int r = 0; r < runs; ++r)
            groups.emplace_back(
                std::vector<int>(t_.begin() + runFirst_[r], t_.begin() + runLast_[r] + 1), xs_,
                ys_);
        candFirst_.assign(n_ + 2, 0);
        std::vector<Candidate> list;
        for (int v = 0; v <= n_; ++v) {
            list.clear();
            const int r = runOf_[pos_[v]];
            if (r < 0) {
                groups[0].Nearest(v, kOwnCandidates, list);
            } else {
                groups[r].Nearest(v, kOwnCandidates, list);
                if (r > 0) groups[r - 1].Nearest(v, kJoinCandidates, list);
                if (r + 1 < runs) groups[r + 1].Nearest(v, kJoinCandidates, list);
            }
            std::sort(list.begin(), list.end());
            candFirst_[v + 1] = candFirst_[v] + static_cast<int>(list.size());
            cand_.insert(cand_.end(), list.begin(), list.end());
        }
    }

    void Improve(EventPump& pump) {
        for (int p = 0; p <= n_; ++p)
            Push(t_[p]);
        while (!queue_.empty()) {
            const int a = queue_.front();
            queue_.pop_front();
            inQueue_[a] = 0;
            if (TwoOpt(a) || OrOpt(a)) Push(a);
            pump.Tick();
        }
    }

    void Order(std::vector<int>& order) const {
        for (int p = 1; p <= n_; ++p)
            order[p - 1] = pointOf_[t_[p] - 1];
    }

  private:
    double D(int a, int b) const { return Dist(xs_[a], ys_[a], xs_[b], ys_[b]); }
    // The edge from position p to p + 1; the path ends at position n.
    double Edge(int p) const { return p < n_ ? D(t_[p], t_[p + 1]) : 0.0; }

    void Push(int node) {
        if (node < 0 || inQueue_[node]) return;
        inQueue_[node] = 1;
        queue_.push_back(node);
    }

    void Renumber(int from, int to) {
        for (int p = from; p <= to; ++p)
            pos_[t_[p]] = p;
    }

    // 2-opt: a new edge from a to one of its candidates c, found by reversing the stretch
    // between them, on either side of a.
    bool TwoOpt(int a) {
        const int p = pos_[a];
        for (int dir : {+1, -1}) {
            if (dir > 0 ? p == n_ : p == 0) continue;
            const double dab = D(a, t_[p + dir]);
            for (int i = candFirst_[a]; i < candFirst_[a + 1]; ++i) {
                const auto [dac, c] = cand_[i];
                if (dac >= dab - kEps) break;
                const int q = pos_[c];
                int l = 0, r = 0;
                if (dir > 0) {
                    l = q > p ? p + 1 : q + 1;
                    r = q > p ? q : p;
                } else {
                    l = q > p ? p : q;
                    r = q > p ? q - 1 : p - 1;
                }
                if (l < 1 || l >= r || runOf_[l] != runOf_[r]) continue;
                const double gain = Edge(l - 1) + Edge(r) - D(t_[l - 1], t_[r]) -
                                    (r < n_ ? D(t_[l], t_[r + 1]) : 0.0);
                if (gain <= kEps) continue;
                std::reverse(t_.begin() + l, t_.begin() + r + 1);
                Renumber(l, r);
                Push(t_[l - 1]);
                Push(t_[l]);
                Push(t_[r]);
                if (r < n_) Push(t_[r + 1]);
                return true;
            }
        }
        return false;
    }

    // Or-opt: a stretch of one to three points with a at one end moves, either way round,
    // next to a candidate of one of its ends, within its group.
    bool OrOpt(int a) {
        const int p = pos_[a];
        if (p == 0) return false;
        for (int k = 1; k <= 3; ++k) {
            for (int side = 0; side < (k == 1 ? 1 : 2); ++side) {
                const int i = side == 0 ? p : p - k + 1;
                const int j = i + k - 1;
                if (i < 1 || j > n_ || runOf_[i] != runOf_[j]) continue;
                const int run = runOf_[i];
                const int lo = runFirst_[run] - 1, hi = runLast_[run];
                const int s1 = t_[i], s2 = t_[j], prev = t_[i - 1];
                const int next = j < n_ ? t_[j + 1] : -1;
                const double removeGain =
                    D(prev, s1) + (next >= 0 ? D(s2, next) - D(prev, next) : 0.0);
                if (removeGain <= kEps) continue;
                for (int e : {s1, s2}) {
                    const int f = e == s1 ? s2 : s1;
                    for (int ci = candFirst_[e]; ci < candFirst_[e + 1]; ++ci) {
                        const auto [dec, c] = cand_[ci];
                        if (dec >= removeGain - kEps) break;
                        const int qc = pos_[c];
                        if (qc >= i && qc <= j) continue;
                        // After c: e next to c, the stretch then leads on to c's successor.
                        if (qc >= lo && qc <= hi) {
                            const int v = c == prev ? next : (qc < n_ ? t_[qc + 1] : -1);
                            const double add = dec + (v >= 0 ? D(f, v) - D(c, v) : 0.0);
                            if (removeGain - add > kEps) {
                                Move(i, j, qc, e);
                                return true;
                            }
                        }
                        // Before c: the stretch ends with e next to c.
                        const int u = c == next ? prev : t_[qc - 1];
                        const int pu = pos_[u];
                        if (pu >= lo && pu <= hi) {
                            const double add = dec + D(u, f) - D(u, c);
                            if (removeGain - add > kEps) {
                                Move(i, j, pu, f);
                                return true;
                            }
                        }
                    }
                    if (k == 1) break; // one point: both ends are the same
                }
            }
        }
        return false;
    }

    // Moves positions i..j to follow position pu (outside them), `first` leading.
    void Move(int i, int j, int pu, int first) {
        const int k = j - i + 1;
        const int prev = t_[i - 1];
        const int next = j < n_ ? t_[j + 1] : -1;
        int start = 0, from = 0, to = 0;
        if (pu < i) {
            std::rotate(t_.begin() + pu + 1, t_.begin() + i, t_.begin() + j + 1);
            start = pu + 1;
            from = pu + 1;
            to = j;
        } else {
            std::rotate(t_.begin() + i, t_.begin() + j + 1, t_.begin() + pu + 1);
            start = pu - k + 1;
            from = i;
            to = pu;
        }
        if (t_[start] != first) std::reverse(t_.begin() + start, t_.begin() + start + k);
        Renumber(from, to);
        Push(prev);
        if (next >= 0) Push(next);
        Push(t_[start - 1]);
        for (int p = start; p < start + k; ++p)
            Push(t_[p]);
        if (start + k <= n_) Push(t_[start + k]);
    }

    int n_;
    std::vector<int> pointOf_; // node k + 1 is point pointOf_[k]
    std::vector<double> xs_, ys_;
    std::vector<int> t_, pos_, runOf_, runFirst_, runLast_;
    std::vector<int> candFirst_;
    std::vector<Candidate> cand_;
    std::deque<int> queue_;
    std::vector<char> inQueue_;
};

} // namespace

double PathLength(const std::vector<TourPoint>& points, double x0, double y0,
                  const std::vector<int>& order) {
    double x = x0, y = y0, total = 0;
    for (int q : order) {
        total += Dist(x, y, points[q].x, points[q].y);
        x = points[q].x;
        y = points[q].y;
    }
    return total;
}

void ImproveTour(const std::vector<TourPoint>& points, double x0, double y0,
                 std::vector<int>& order, EventPump& pump) {
    if (order.size() < 2) return;
    Tour tour(points, x0, y0, order);
    tour.BuildCandidates();
    tour.Improve(pump);
    std::vector<int> improved(order.size());
    tour.Order(improved);
    // The moves only ever shorten the path; the comparison guards against rounding.
    if (PathLength(points, x0, y0, improved) < PathLength(points, x0, y0, order))
        order = std::move(improved);
}

} // namespace kvn
