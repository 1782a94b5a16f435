/*
 * Computes the view rectangle of a preview scene, and finds and describes the item under the
 * pointer. HitTest scans holes, then edge strokes, then drawn tool paths, and keeps the nearest
 * item within the tolerance. DescribeHit turns that hit's compiled line, program line and tool
 * into a status text, using the scene's line block and tool table.
 */
#include "toolpath/PreviewScene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "util/Numbers.h"

namespace kvn {

namespace {

void Grow(SceneRect& r, bool& any, double x, double y) {
    // The first point makes a zero-size rectangle; later points only widen it.
    if (!any) {
        r = {x, y, x, y};
        any = true;
        return;
    }
    r.left = std::min(r.left, x);
    r.right = std::max(r.right, x);
    r.top = std::min(r.top, y);
    r.bottom = std::max(r.bottom, y);
}

double SegmentDistance(ScenePoint p, ScenePoint a, ScenePoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // p is projected onto the segment and clamped to its ends; a zero-length segment measures to
    // a.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

std::string Mm(double v) {
    std::string s = FormatNumber(v, 1, 0, 2);
    // A trailing '.' is dropped, so a whole number shows without it.
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace

SceneRect PreviewScene::Bounds() const {
    SceneRect r;
    bool any = false;
    if (!panel.Empty()) {
        Grow(r, any, panel.left, panel.top);
        Grow(r, any, panel.right, panel.bottom);
    }
    for (const auto& h : holes) {
        Grow(r, any, h.centre.x - h.diameter / 2, h.centre.y - h.diameter / 2);
        Grow(r, any, h.centre.x + h.diameter / 2, h.centre.y + h.diameter / 2);
    }
    for (const auto& p : paths)
        if (p.kind != PathKind::Rapid) // rapids cross the table to reach the panel
            for (const auto& pt : p.points)
                Grow(r, any, pt.x, pt.y);
    for (const auto& e : edges) {
        Grow(r, any, e.at.x, e.at.y);
        Grow(r, any, e.at.x + e.into.x * e.depth, e.at.y + e.into.y * e.depth);
    }
    if (head) Grow(r, any, head->x, head->y);
    // With nothing to show, the table itself comes back, without a margin.
    if (!any) return table;
    // A margin of the panel's size around it, so that the table shows where it lies.
    const double m = std::max(20.0, 0.06 * std::max(r.Width(), r.Height()));
    // For example a 2000 × 600 mm extent gets 120 mm on every side, and a small scene gets at
    // least 20 mm.
    return {r.left - m, r.top - m, r.right + m, r.bottom + m};
}

std::optional<SceneHit> HitTest(const PreviewScene& scene, ScenePoint at, double tolerance) {
    // The nearest item wins; a point inside a hole counts as distance 0 to it, so that a hole
    // on a routed line is still found from its middle.
    std::optional<SceneHit> best;
    // Starting at the tolerance rules out anything farther away; the <= in offer lets a later item
    // take a tie.
    double bestDistance = tolerance;
    auto offer = [&](double distance, SceneHit hit) {
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = std::move(hit);
        }
    };
    for (const auto& h : scene.holes) {
        // The distance is measured to the rim and is 0 anywhere inside.
        const double d =
            std::max(0.0, std::hypot(at.x - h.centre.x, at.y - h.centre.y) - h.diameter / 2);
        offer(d, {h.line, h.sourceLine, h.tool, "hole " + Mm(h.diameter) + " mm"});
    }
    for (const auto& e : scene.edges) {
        const ScenePoint end{e.at.x + e.into.x * e.depth, e.at.y + e.into.y * e.depth};
        // The stroke counts as a band of its diameter around its segment.
        const double d = std::max(0.0, SegmentDistance(at, e.at, end) - e.diameter / 2);
        offer(d, {e.line, e.sourceLine, e.tool, "edge stroke " + Mm(e.depth) + " mm deep"});
    }
    for (const auto& p : scene.paths) {
        // The contour as programmed is named by the tool path over it.
        if (p.kind == PathKind::Rapid || p.programmed) continue;
        for (size_t i = 1; i < p.points.size(); ++i) {
            // Most pieces of a large program lie wholly to one side of the pointer.
            const ScenePoint a = p.points[i - 1], b = p.points[i];
            // The reach shrinks as nearer items are found, so later pieces are rejected sooner.
            const double reach = bestDistance;
            if ((a.x < at.x - reach && b.x < at.x - reach) ||
                (a.x > at.x + reach && b.x > at.x + reach) ||
                (a.y < at.y - reach && b.y < at.y - reach) ||
                (a.y > at.y + reach && b.y > at.y + reach))
                continue;
            const double d = SegmentDistance(at, a, b);
            // The piece ending at points[i] reports lines[i]; missing entries, such as a cleared
            // sourceLines, read as 0.
            const int line = i < p.lines.size() ? p.lines[i] : 0;
            const int source = i < p.sourceLines.size() ? p.sourceLines[i] : 0;
            offer(d, {line, source, p.tool, p.kind == PathKind::Saw ? "saw cut" : "routing"});
        }
    }
    return best;
}

std::string DescribeHit(const PreviewScene& scene, const SceneHit& hit) {
    std::ostringstream out;
    out << "Line " << hit.line;
    // The compiled text is shown only when the line lies inside the block; entry 0 is never shown.
    if (hit.line > 0 && static_cast<size_t>(hit.line) < scene.compiledLines.size())
        out << ": " << scene.compiledLines[static_cast<size_t>(hit.line)];
    if (hit.sourceLine > 0) out << "   (program line " << hit.sourceLine << ")";
    out << "   " << hit.what;
    if (hit.tool > 0) {
        out << ", tool " << hit.tool;
        // Kind and diameter appear only for tools the scene recorded.
        const auto t = scene.tools.find(hit.tool);
        if (t != scene.tools.end()) {
            if (!t->second.kind.empty()) out << " " << t->second.kind;
            if (t->second.diameter > 0) out << " " << Mm(t->second.diameter) << " mm";
        }
    }
    return out.str();
}

} // namespace kvn
