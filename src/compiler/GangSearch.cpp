/*
 * Replaces rows of equal vertical holes by single gang-drill strokes. For each qualifying tool,
 * entries 1 to n of the list (index 0 is unused) are quicksorted on the axis of the tool's bits.
 * Each free hole is then tried as the first of a row whose partners lie one pitch apart. Tags
 * carry the state: blank is free, "*" is a tentative member, "-" plus the tool number is a covered
 * hole, and the tool number alone is a stroke. Covered holes are finally dropped and the strokes
 * appended.
 */
#include "compiler/GangSearch.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "language/Words.h"

namespace kvn {

namespace {

bool TagEmpty(const std::string& tag) {
    return tag.find_first_not_of(' ') == std::string::npos;
}

float Key(const HoleRec& h, bool byX) {
    return byX ? h.X : h.Y;
}

// A NaN key makes comparisons false and the order unreliable, so it turns off the early stop of
// the partner search.
bool AnyNaN(const HoleList& holes, bool byX) {
    for (const auto& h : holes)
        if (std::isnan(Key(h, byX))) return true;
    return false;
}

} // namespace

void SortHoles(HoleList& holes, int lo, int hi, bool byX) {
    // The larger part is sorted in this loop and the smaller one by recursion, which keeps the
    // stack shallow; the parts are disjoint, so the order in which they are sorted does not
    // change the result.
    while (lo < hi) {
        // The pivot is the key at the middle index, rounded. The i < hi and j > lo guards keep the
        // scans inside the range even when comparisons stay false.
        const float pivot = Key(holes[static_cast<size_t>(RoundInt((lo + hi) / 2.0))], byX);
        int i = lo, j = hi;
        while (j >= i) {
            while (Key(holes[static_cast<size_t>(i)], byX) < pivot && i < hi)
                ++i;
            while (Key(holes[static_cast<size_t>(j)], byX) > pivot && j > lo)
                --j;
            if (j >= i) {
                std::swap(holes[static_cast<size_t>(i)], holes[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        }
        // After the partition j < i, and lo..j and i..hi are the parts left to sort. A part of one
        // entry needs nothing.
        const bool leftPart = lo < j, rightPart = i < hi;
        if (leftPart && rightPart) {
            if (j - lo < hi - i) {
                SortHoles(holes, lo, j, byX);
                lo = i;
            } else {
                SortHoles(holes, i, hi, byX);
                hi = j;
            }
        } else if (leftPart) {
            hi = j;
        } else if (rightPart) {
            lo = i;
        } else {
            break;
        }
    }
}

int FindGangHoles(HoleList& holes, const ToolTable& tools) {
    const int n = static_cast<int>(holes.size()) - 1;
    HoleList gangs;
    for (size_t t = 1; t < tools.size(); ++t) {
        const ToolRec& tool = tools[t];
        const double bitsX = tool.BitsInX(), bitsY = tool.BitsInY(), pitch = tool.Pitch();
        if (!IsVerticalDrill(tool.ToolKind)) continue;
        // Only tools with more than one bit in exactly one axis and a positive pitch qualify.
        if ((bitsX > 1) == (bitsY > 1) || !(pitch > 0)) continue;
        const bool alongX = bitsX > 1;
        SortHoles(holes, 1, n, alongX);
        const double count = alongX ? bitsX : bitsY;
        const double dx = alongX ? pitch : 0, dy = alongX ? 0 : pitch;
        const std::string toolText = std::to_string(t);
        // Covered holes get "-" plus the tool number cut to three characters: tool 7 gives "-7",
        // and tool 123 gives "-12".
        const std::string coveredTag = ("-" + toolText).substr(0, 3);
        const float diameter = static_cast<float>(tool.Diameter);
        // Unless SinglePass is set, a second pass builds rows backwards (d = -1), walking from the
        // end of the list.
        const int passes = IntFloor(tool.SinglePass()) != 0 ? 1 : 2;
        // In a sorted list the search for a partner can stop at the first key beyond it.
        const bool sorted = !AnyNaN(holes, alongX);
        std::vector<size_t> marked; // entries marked "*" for the stroke being tried

        for (int pass = 0; pass < passes; ++pass) {
            const int d = pass == 0 ? 1 : -1;
            for (int k = 0; k < n; ++k) {
                const int f = d > 0 ? 1 + k : n - k;
                HoleRec& first = holes[static_cast<size_t>(f)];
                if (!IsVerticalDrill(first.Kind) || first.Diameter != diameter ||
                    !TagEmpty(first.Tag))
                    continue;
                bool found = true;
                for (int j = 2; j <= count; ++j) {
                    const float tx = static_cast<float>(first.X + dx * (j - 1) * d);
                    const float ty = static_cast<float>(first.Y + dy * (j - 1) * d);
                    bool partner = false;
                    const float target = alongX ? tx : ty;
                    for (int m = f + d; m >= 1 && m <= n; m += d) {
                        HoleRec& h = holes[static_cast<size_t>(m)];
                        if (sorted && (d > 0 ? Key(h, alongX) > target : Key(h, alongX) < target))
                            break;
                        // Partners must match exactly in float X, Y, diameter, Z and kind. They
                        // may be free or already covered by an earlier stroke; covered ones are
                        // reused but not re-marked.
                        if (h.X == tx && h.Y == ty && h.Diameter == first.Diameter &&
                            h.Z == first.Z && h.Kind == first.Kind &&
                            (TagEmpty(h.Tag) || h.Tag.front() == '-')) {
                            if (TagEmpty(h.Tag)) {
                                h.Tag = "*";
                                marked.push_back(static_cast<size_t>(m));
                            }
                            partner = true;
                            break;
                        }
                    }
                    // A missing partner undoes the tentative marks and abandons this first hole.
                    if (!partner) {
                        for (size_t m : marked)
                            holes[m].Tag.clear();
                        marked.clear();
                        found = false;
                        break;
                    }
                }
                if (!found) continue;
                first.Tag = "*";
                HoleRec gang = first;
                // The stroke sits at the row's centre. With 3 bits along X, a pitch of 32 and a
                // first X of 100, it lands at 132 going forwards and at 68 on the backward pass.
                gang.X = static_cast<float>(first.X + (bitsX - 1) / 2 * dx * d);
                gang.Y = static_cast<float>(first.Y + (bitsY - 1) / 2 * dy * d);
                gang.Tag = toolText;
                gangs.push_back(gang);
                marked.push_back(static_cast<size_t>(f));
                for (size_t m : marked)
                    holes[m].Tag = coveredTag;
                marked.clear();
            }
        }
    }
    // With no strokes, the list keeps the order the sorts left it in.
    if (gangs.empty()) return 0;
    HoleList rebuilt;
    rebuilt.reserve(holes.size() + gangs.size());
    // Entry 0 is kept, then every hole not tagged "-", then the strokes.
    rebuilt.push_back(holes.empty() ? HoleRec{} : holes.front());
    for (int i = 1; i <= n; ++i)
        if (holes[static_cast<size_t>(i)].Tag.empty() ||
            holes[static_cast<size_t>(i)].Tag.front() != '-')
            rebuilt.push_back(std::move(holes[static_cast<size_t>(i)]));
    for (auto& g : gangs)
        rebuilt.push_back(std::move(g));
    holes = std::move(rebuilt);
    return static_cast<int>(gangs.size());
}

} // namespace kvn
