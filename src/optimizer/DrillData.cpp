/*
 * Turns the tool table and the hole list into the single-precision working data, and holds the
 * tests the later stages use on it. These are whether a spindle may drill a hole, whether two
 * spindles are equivalent, which tool each tag fixes, and which spindles can drill beside a given
 * one. Tools and holes are walked from index 1, so entry 0 stays the all-zero placeholder.
 */
#include "optimizer/DrillData.h"

#include <cmath>

#include "log/CompileStatusLog.h"
#include "util/Numbers.h"

namespace kvn {

namespace {

float Abs(float v) {
    return v < 0 ? -v : v;
}

} // namespace

// The product is taken in double and rounded to float once.
float Scaled(float value, double unitFactor) {
    return static_cast<float>(static_cast<double>(value) * unitFactor);
}

std::vector<DrillToolRec> PrepareTools(const ToolTable& table, bool fieldMirrored) {
    // An empty table still gives the single placeholder entry, so ToolCount is 0 rather than -1.
    std::vector<DrillToolRec> tools(table.empty() ? 1 : table.size());
    for (std::size_t i = 1; i < table.size(); ++i) {
        const ToolRec& t = table[i];
        DrillToolRec& d = tools[i];
        d.X = static_cast<float>(t.XOffset);
        if (fieldMirrored) d.X = -d.X;
        d.Y = static_cast<float>(t.YOffset);
        d.Length = static_cast<float>(t.ZOffset);
        d.Diameter = static_cast<float>(t.Diameter);
        d.Kind = static_cast<std::int16_t>(t.ToolKind);
    }
    return tools;
}

// Each edge face is folded in program units first and only then scaled, so L and H must be in
// program units. For example, a face-2 hole at Y -5 with H 600 goes to 595 before scaling.
void PrepareHoles(HoleList& holes, float L, float H, double unitFactor) {
    for (std::size_t j = 1; j < holes.size(); ++j) {
        HoleRec& h = holes[j];
        switch (h.P) {
        case 1:
            h.Y = -h.Y;
            break;
        case 2:
            h.Y = H + h.Y;
            break;
        case 3:
            h.X = -h.X;
            break;
        case 4:
            h.X = L + h.X;
            break;
        default:
            break;
        }
        h.X = Scaled(h.X, unitFactor);
        h.Y = Scaled(h.Y, unitFactor);
        h.Z = Scaled(h.Z, unitFactor);
    }
}

bool IsToolCompatible(const DrillJob& job, int tool, int hole) {
    if (!job.IsTool(tool)) return false;
    const DrillToolRec& t = job.tools[tool];
    const HoleRec& h = job.holes[hole];
    // The diameter must be within 0.5, the kind equal, and the depth no more than the tool length.
    // Y must lie strictly inside the tool's window; e.g. tool Y 10, origin 0 and limit 1000 accept
    // 10 < Y < 1010.
    return Abs(h.Diameter - t.Diameter) < kDiameterTol && h.Kind == t.Kind && h.Z <= t.Length &&
           h.Y > t.Y - job.fieldOriginY && h.Y < t.Y + job.yPosLimit - job.fieldOriginY;
}

bool IsSameSpindleKind(const DrillJob& job, int a, int b, bool withDiameter) {
    const DrillToolRec& ta = job.tools[a];
    const DrillToolRec& tb = job.tools[b];
    // Length is compared exactly, with no tolerance.
    if (ta.Kind != tb.Kind || ta.Length != tb.Length) return false;
    return !withDiameter || Abs(ta.Diameter - tb.Diameter) < kDiameterTol;
}

void AssignTools(DrillJob& job, CompileStatusLog& log) {
    const int n = job.HoleCount();
    job.assigned.assign(n + 1, 0);
    for (int j = 1; j <= n; ++j) {
        const HoleRec& h = job.holes[j];
        // A tag names the tool of a gang stroke; anything else is an ordinary hole.
        const int tagged = static_cast<int>(LeadNum(h.Tag));
        if (tagged != 0) {
            job.assigned[j] = tagged;
            // The tag stays assigned even when the tool cannot drill the hole; only a warning is
            // logged.
            if (!IsToolCompatible(job, tagged, j))
                log.Write("   WARNING: Not compatible with tool " + NumText(double(tagged)) +
                          " as specified");
            continue;
        }
        bool found = false;
        // The search stops at the first compatible tool and only proves that one exists; assigned
        // stays 0.
        for (int i = 1; i <= job.ToolCount() && !found; ++i)
            found = IsToolCompatible(job, i, j);
        if (!found) {
            log.Write("   WARNING: Usable tool not found for Hole" + NumText(double(j)));
            log.Write("                        at      X:" + NumText(h.X) +
                      "    Y:" + NumText(h.Y));
        }
    }
}

std::vector<std::vector<int>> PartnerSpindles(const DrillJob& job) {
    const int t = job.ToolCount();
    std::vector<std::vector<int>> partners(t + 1);
    // The diameter is left out, so partners may differ in diameter; whether a partner can drill a
    // given hole is tested later, hole by hole.
    for (int b = 1; b <= t; ++b)
        for (int i = 1; i <= t; ++i)
            if (i != b && IsSameSpindleKind(job, i, b, false)) partners[b].push_back(i);
    return partners;
}

} // namespace kvn
