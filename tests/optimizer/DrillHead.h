#pragma once
// A drilling head like the ones in the field, built in code so that tests and benchmarks
// do not depend on a home directory: blind spindles at 32 mm pitch in an X row and a Y row,
// a few through spindles, a hinge-cup spindle and horizontal drills for every edge.
// And panels to drill with it: 32 mm system rows, hinge cups, shelf holes, edge dowels.
#include <cstdint>
#include <random>
#include <string>

#include "machine/MachineLimits.h"
#include "machine/ToolTable.h"
#include "optimizer/OptimizeDrilling.h"

namespace kvn::testing {

inline ToolRec Spindle(int kind, double x, double y, double length, double diameter) {
    ToolRec t;
    t.ToolKind = kind;
    t.XOffset = x;
    t.YOffset = y;
    t.ZOffset = length;
    t.Diameter = diameter;
    return t;
}

// Tools 1-13: X row of blind spindles (every fourth 8 mm, the others 5 mm);
// 14-23: Y row; 24-27: through spindles; 28: hinge cup; 29-30 horizontal drills for faces
// 1 and 2 (kind 3), 31-32 for faces 3 and 4 (kind 4); 33: the end of the table.
inline ToolTable DrillHead() {
    ToolTable t(1);
    for (int i = 0; i < 13; ++i)
        t.push_back(Spindle(1, 32.0 * i, 0, 70, i % 4 == 3 ? 8 : 5));
    for (int i = 1; i <= 10; ++i)
        t.push_back(Spindle(1, 0, 32.0 * i, 70, i % 4 == 0 ? 8 : 5));
    for (int i = 0; i < 4; ++i)
        t.push_back(Spindle(2, 32.0 * i, -64, 65, i < 2 ? 5 : 8));
    t.push_back(Spindle(1, -160, 96, 68, 35));
    for (int i = 0; i < 2; ++i) {
        ToolRec h = Spindle(3, 250 + 32.0 * i, -120, 40, i == 0 ? 8 : 10);
        h.C7 = 10;
        h.C9 = 60;
        t.push_back(h);
    }
    for (int i = 0; i < 2; ++i) {
        ToolRec h = Spindle(4, -250, 150 + 32.0 * i, 40, i == 0 ? 8 : 10);
        h.C7 = 60;
        h.C9 = 10;
        t.push_back(h);
    }
    t.push_back(ToolRec{}); // the row that ends the table
    return t;
}

inline LimitsRec HeadLimits() {
    LimitsRec l;
    l.PosLim[0] = 3200;
    l.PosLim[1] = 1600;
    return l;
}

inline HoleRec Hole(float x, float y, float z, float d, int face = 5, float thickness = 18,
                    std::string tag = "") {
    HoleRec h;
    h.X = x;
    h.Y = y;
    h.Z = z;
    h.Diameter = d;
    h.P = static_cast<std::int16_t>(face);
    h.Kind = face == 5 ? (z < thickness ? 1 : 2) : (face <= 2 ? 3 : 4);
    h.Tag = std::move(tag);
    return h;
}

// A cabinet-side like panel with about `holes` holes, its size growing with the count so
// that the density stays that of real work: system rows front and back, hinge cups, shelf
// pins, through holes, dowels in all four edges, and a few holes tagged for a gang drill.
inline OptimizerInput GeneratePanel(int holes, unsigned seed, const ToolTable& tools,
                                    const LimitsRec& limits) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    OptimizerInput in;
    in.tools = &tools;
    in.limits = &limits;
    in.S = 18;
    in.fieldOriginY = 40;
    // Panels of at most 2.5 m by 1.2 m; a bigger job is a run of such panels side by side in
    // one program (nested parts), so the area grows with the count.
    const double area = holes * 3000.0; // mm^2 per hole
    in.H = 1200;
    in.L = static_cast<float>(std::max(600.0, area / 1200.0));
    in.holes.emplace_back();
    const float L = in.L, H = in.H;
    while (static_cast<int>(in.holes.size()) <= holes) {
        const int what = pick(100);
        if (what < 55) { // a 32 mm system row along X
            const float y = 37.0f + 64.0f * static_cast<float>(pick(static_cast<int>(H / 64) - 1));
            const float x0 = 37.0f + 32.0f * static_cast<float>(pick(static_cast<int>(L / 32) - 2));
            const int n = 3 + pick(20);
            const float d = pick(4) == 0 ? 8.0f : 5.0f;
            const float z = pick(3) == 0 ? 10.0f : 13.0f;
            for (int i = 0; i < n && static_cast<int>(in.holes.size()) <= holes; ++i) {
                const float x = x0 + 32.0f * static_cast<float>(i);
                if (x < L - 10) in.holes.push_back(Hole(x, y, z, d));
            }
        } else if (what < 65) { // a 32 mm row along Y
            const float x = 37.0f + 32.0f * static_cast<float>(pick(static_cast<int>(L / 32) - 2));
            const float y0 =
                37.0f + 32.0f * static_cast<float>(pick(static_cast<int>(H / 32) - 12));
            const int n = 2 + pick(9);
            for (int i = 0; i < n && static_cast<int>(in.holes.size()) <= holes; ++i)
                in.holes.push_back(Hole(x, y0 + 32.0f * static_cast<float>(i), 13, 5));
        } else if (what < 72) { // hinge cup with its two screw holes
            const float x = 22.5f + static_cast<float>(pick(static_cast<int>(L) - 60));
            const float y = 100.0f + static_cast<float>(pick(static_cast<int>(H) - 200));
            in.holes.push_back(Hole(x, y, 13, 35));
            in.holes.push_back(Hole(x + 9.5f, y - 24, 10, 8));
            in.holes.push_back(Hole(x + 9.5f, y + 24, 10, 8));
        } else if (what < 80) { // through hole
            in.holes.push_back(Hole(20.0f + static_cast<float>(pick(static_cast<int>(L) - 40)),
                                    20.0f + static_cast<float>(pick(static_cast<int>(H) - 40)), 18,
                                    pick(2) ? 5.0f : 8.0f));
        } else if (what < 96) { // dowels in an edge
            const int face = 1 + pick(4);
            const float along =
                32.0f +
                32.0f * static_cast<float>(pick(static_cast<int>((face <= 2 ? L : H) / 32) - 2));
            const float depth = 22 + static_cast<float>(pick(10));
            HoleRec h = face <= 2 ? Hole(along, depth, 9, 8, face) : Hole(depth, along, 9, 8, face);
            in.holes.push_back(h);
        } else { // a gang stroke left by the gang search: the tool is fixed
            const int tool = 1 + pick(13);
            in.holes.push_back(
                Hole(37.0f + 32.0f * static_cast<float>(pick(static_cast<int>(L / 32) - 2)), 69.0f,
                     13, tool % 4 == 0 ? 8.0f : 5.0f, 5, 18, std::to_string(tool)));
        }
    }
    return in;
}

} // namespace kvn::testing
