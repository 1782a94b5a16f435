#include "draw/SceneRenderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace kvn {

namespace {

const QColor kPalette[] = {
    QColor(31, 119, 180), QColor(214, 39, 40),  QColor(44, 160, 44), QColor(148, 103, 189),
    QColor(255, 127, 14), QColor(23, 190, 207), QColor(140, 86, 75), QColor(227, 119, 194),
    QColor(188, 189, 34), QColor(0, 0, 140),    QColor(0, 110, 90),  QColor(160, 0, 90),
};
constexpr int kPaletteSize = static_cast<int>(sizeof kPalette / sizeof kPalette[0]);

const QColor kTableFill(232, 232, 232);
const QColor kTableEdge(150, 150, 150);
const QColor kPanelFill(244, 230, 196);
const QColor kPanelEdge(120, 90, 40);
const QColor kRapid(150, 150, 150, 150);

QColor OffPanelColour() {
    return QColor(220, 0, 0);
}

QColor WithAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Device points nearer than this to the last one drawn are merged into it: a million pieces
// of a large program shrink to what the pixels can show.
constexpr double kMergePixels = 0.75;
// A run is dense from this many points on, when its lines are on average less than
// 1 / kDenseInk pixels apart (their length over the area of their box).
constexpr int kDensePoints = 32;
constexpr double kDenseInk = 0.5;

class Painter {
  public:
    Painter(QPainter& p, const PreviewScene& s, const ViewTransform& v, const QRectF& device,
            int doneLine, const std::atomic<bool>* cancel = nullptr)
        : p_(p), s_(s), v_(v), visible_(device.adjusted(-50, -50, 50, 50)), doneLine_(doneLine),
          cancel_(cancel) {}

    bool Cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

    QPointF D(ScenePoint w) const { return v_.ToDevice(QPointF(w.x, w.y)); }
    double Px(double mm) const { return mm * v_.Scale(); }
    bool Done(int line) const { return doneLine_ > 0 && line > 0 && line <= doneLine_; }
    QColor Colour(int tool, int line) const {
        return Done(line) ? DoneColour() : ToolColour(s_, tool);
    }

    void Rect(const SceneRect& r, const QColor& fill, const QColor& edge) {
        if (r.Empty()) return;
        p_.setPen(QPen(edge, 1));
        p_.setBrush(fill);
        p_.drawRect(QRectF(D({r.left, r.top}), D({r.right, r.bottom})));
    }

    void Arrow(QPointF a, QPointF b, const QColor& c) {
        const QPointF d = b - a;
        const double len = std::hypot(d.x(), d.y());
        if (len < 28) return; // no room: the arrow would hide the piece
        const QPointF m = (a + b) / 2;
        if (!visible_.contains(m)) return;
        const QPointF u = d / len, n(-u.y(), u.x());
        const double s = 4.5;
        p_.setPen(Qt::NoPen);
        p_.setBrush(c);
        p_.drawPolygon(QPolygonF({m + u * s, m - u * s + n * s, m - u * s - n * s}));
    }

    void Path(const ScenePath& path) {
        if (path.points.size() < 2) return;
        auto lineOf = [&](size_t i) { return i < path.lines.size() ? path.lines[i] : 0; };
        // Runs of pieces alike (done or not) are drawn as one polyline each, so that the
        // see-through band of the cut does not darken where pieces meet.
        size_t first = 1;
        while (first < path.points.size()) {
            const bool done = Done(lineOf(first));
            size_t last = first;
            while (last + 1 < path.points.size() && Done(lineOf(last + 1)) == done)
                ++last;
            Run(path, first, last, Colour(path.tool, lineOf(first)));
            first = last + 1;
        }
    }

    // Pieces first..last, piece i running from points[i - 1] to points[i]. Points within a
    // fraction of a pixel of the last one kept are merged; a run wholly off the device is
    // not drawn.
    void Run(const ScenePath& path, size_t first, size_t last, const QColor& c) {
        QPolygonF line;
        QPointF at = D(path.points[first - 1]);
        line << at;
        double left = at.x(), right = at.x(), top = at.y(), bottom = at.y();
        double length = 0;
        QPointF previous = at;
        for (size_t i = first; i <= last; ++i) {
            const QPointF d = D(path.points[i]);
            length += std::abs(d.x() - previous.x()) + std::abs(d.y() - previous.y());
            previous = d;
            left = std::min(left, d.x());
            right = std::max(right, d.x());
            top = std::min(top, d.y());
            bottom = std::max(bottom, d.y());
            if (i < last && std::abs(d.x() - at.x()) < kMergePixels &&
                std::abs(d.y() - at.y()) < kMergePixels)
                continue;
            line << d;
            at = d;
        }
        if (right < visible_.left() || left > visible_.right() || bottom < visible_.top() ||
            top > visible_.bottom())
            return;
        p_.setBrush(Qt::NoBrush);
        // A run with more points than its pixels can tell apart (a pocket cleared in lines a
        // fraction of a pixel apart) is drawn once per pixel: pieces that end in the pixels
        // of a piece already drawn add nothing, and plain pens keep it quick.
        const bool dense = line.size() > kDensePoints &&
                           length > kDenseInk * (right - left + 1) * (bottom - top + 1);
        const std::vector<QPolygonF> pieces =
            dense ? Unique(line, c.rgba() ^ (path.programmed ? 1u : 0u)) : std::vector{line};
        if (dense) p_.setRenderHint(QPainter::Antialiasing, false);
        if (path.kind == PathKind::Rapid) {
            p_.setPen(QPen(kRapid, 0.8, Qt::DashLine));
            Draw(pieces);
        } else if (path.programmed) {
            p_.setPen(QPen(c.darker(130), dense ? 0 : 1, dense ? Qt::SolidLine : Qt::DashLine));
            Draw(pieces);
        } else {
            const bool saw = path.kind == PathKind::Saw;
            if (path.width > 0) {
                // The cut itself: the cutter's width (a saw's kerf), at least visible.
                const double w = std::max(Px(path.width), saw ? 3.0 : 2.0);
                p_.setPen(QPen(WithAlpha(c, saw ? 110 : 55), w, Qt::SolidLine,
                               saw || dense ? Qt::FlatCap : Qt::RoundCap,
                               dense ? Qt::BevelJoin : Qt::RoundJoin));
                Draw(pieces);
            }
            p_.setPen(dense ? QPen(c, 0)
                            : QPen(c, saw ? 1.0 : 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            Draw(pieces);
            for (const QPolygonF& piece : pieces)
                for (int i = 1; i < piece.size(); ++i)
                    Arrow(piece[i - 1], piece[i], c);
        }
        if (dense) p_.setRenderHint(QPainter::Antialiasing, true);
    }

    void Draw(const std::vector<QPolygonF>& pieces) {
        for (const QPolygonF& piece : pieces)
            p_.drawPolyline(piece);
    }

    // The parts of a polyline whose pieces do not lie on the pixels of a piece drawn before
    // in the same colour.
    std::vector<QPolygonF> Unique(const QPolygonF& line, QRgb colour) {
        std::vector<QPolygonF> out;
        QPolygonF part;
        auto pixel = [](const QPointF& p) {
            const auto x =
                static_cast<uint64_t>(std::clamp(std::lround(p.x()), -32000L, 32000L) + 32768);
            const auto y =
                static_cast<uint64_t>(std::clamp(std::lround(p.y()), -32000L, 32000L) + 32768);
            return x << 16 | y;
        };
        for (int i = 1; i < line.size(); ++i) {
            uint64_t a = pixel(line[i - 1]), b = pixel(line[i]);
            if (a > b) std::swap(a, b);
            const uint64_t key =
                (a << 32 | b) ^ (static_cast<uint64_t>(colour) * 0x9E3779B97F4A7C15ull);
            if (drawn_.insert(key).second) {
                if (part.isEmpty()) part << line[i - 1];
                part << line[i];
            } else if (!part.isEmpty()) {
                out.push_back(std::move(part));
                part = QPolygonF();
            }
        }
        if (!part.isEmpty()) out.push_back(std::move(part));
        return out;
    }

    void Hole(const SceneHole& h) {
        const double r = std::max(Px(h.diameter / 2), 1.5);
        const QPointF centre = D(h.centre);
        if (!visible_.adjusted(-r, -r, r, r).contains(centre)) return;
        const QColor c = Colour(h.tool, h.line);
        p_.setPen(QPen(c, 1));
        p_.setBrush(Done(h.line) ? QBrush(c) : QBrush(WithAlpha(c, 80)));
        p_.drawEllipse(centre, r, r);
    }

    void Edge(const SceneEdgeStroke& e) {
        const QColor c = Colour(e.tool, e.line);
        const ScenePoint n{-e.into.y, e.into.x};
        const double half = e.diameter / 2;
        const ScenePoint end{e.at.x + e.into.x * e.depth, e.at.y + e.into.y * e.depth};
        QPolygonF bore({D({e.at.x + n.x * half, e.at.y + n.y * half}),
                        D({end.x + n.x * half, end.y + n.y * half}),
                        D({end.x - n.x * half, end.y - n.y * half}),
                        D({e.at.x - n.x * half, e.at.y - n.y * half})});
        p_.setPen(QPen(c, 1));
        p_.setBrush(WithAlpha(c, Done(e.line) ? 200 : 110));
        p_.drawPolygon(bore);
        // A marker outside the edge, pointing in, so that a short stroke is found at a glance.
        const QPointF at = D(e.at);
        const QPointF u(e.into.x, e.into.y), m(-e.into.y, e.into.x);
        p_.setPen(Qt::NoPen);
        p_.setBrush(c);
        p_.drawPolygon(QPolygonF({at - u * 2, at - u * 9 + m * 4, at - u * 9 - m * 4}));
    }

    // A point the panel check found off the panel: a red ring with a cross, the same size at
    // every zoom, so that a tiny hole far from the panel is still seen.
    void OffPanel(ScenePoint w) {
        const QPointF c = D(w);
        p_.setBrush(Qt::NoBrush);
        p_.setPen(QPen(OffPanelColour(), 2));
        p_.drawEllipse(c, 9, 9);
        p_.drawLine(c - QPointF(6, 6), c + QPointF(6, 6));
        p_.drawLine(c - QPointF(6, -6), c + QPointF(6, -6));
    }

    void Head(ScenePoint w) {
        const QPointF h = D(w);
        p_.setBrush(Qt::NoBrush);
        p_.setPen(QPen(HeadColour(), 2));
        p_.drawEllipse(h, 7, 7);
        p_.drawLine(h - QPointF(12, 0), h + QPointF(12, 0));
        p_.drawLine(h - QPointF(0, 12), h + QPointF(0, 12));
    }

  private:
    QPainter& p_;
    const PreviewScene& s_;
    const ViewTransform& v_;
    const QRectF visible_; // the device with a margin for pens and markers
    const int doneLine_;
    const std::atomic<bool>* cancel_;
    std::unordered_set<uint64_t> drawn_; // pieces of dense runs drawn, by pixels and colour
};

void Legend(QPainter& p, const PreviewScene& s, const QRectF& device) {
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double lineH = fm.height() + 2, swatch = 14, pad = 6;

    struct Row {
        QString text;
        QColor colour;
        int style; // 0 none, 1 tool, 2 rapid, 3 done, 4 head
    };
    std::vector<Row> rows;
    QString title = QString::fromLatin1(s.program.c_str());
    if (s.field > 0)
        title +=
            QString(" on field %1 (%2)").arg(QString::fromLatin1(s.fieldCode.c_str())).arg(s.field);
    rows.push_back({title, {}, 0});
    for (const auto& [number, tool] : s.tools) {
        QString t = QString("T%1").arg(number);
        if (!tool.kind.empty()) t += " " + QString::fromLatin1(tool.kind.c_str());
        if (tool.diameter > 0) t += QString(" %1 mm").arg(tool.diameter);
        rows.push_back({t, ToolColour(s, number), 1});
    }
    rows.push_back({"rapid move", kRapid, 2});
    if (s.doneLine > 0) rows.push_back({"done", DoneColour(), 3});
    if (s.head) rows.push_back({"head", HeadColour(), 4});
    for (const auto& note : s.notes)
        rows.push_back({QString::fromLatin1(note.c_str()), {}, 0});

    double textW = 0;
    for (const auto& r : rows)
        textW = std::max(textW, fm.horizontalAdvance(r.text) + (r.style ? swatch + pad : 0));
    const QRectF box(device.right() - textW - 3 * pad, device.top() + pad, textW + 2 * pad,
                     rows.size() * lineH + 2 * pad);
    p.setPen(QPen(QColor(160, 160, 160), 1));
    p.setBrush(QColor(255, 255, 255, 225));
    p.drawRect(box);
    double y = box.top() + pad;
    for (const auto& r : rows) {
        double x = box.left() + pad;
        const QPointF mid(x + swatch / 2, y + lineH / 2);
        switch (r.style) {
        case 1:
        case 3:
            p.setPen(QPen(r.colour, 1));
            p.setBrush(r.style == 1 ? WithAlpha(r.colour, 80) : QBrush(r.colour));
            p.drawEllipse(mid, swatch / 2 - 2, swatch / 2 - 2);
            break;
        case 2:
            p.setPen(QPen(r.colour, 1, Qt::DashLine));
            p.drawLine(mid - QPointF(swatch / 2, 0), mid + QPointF(swatch / 2, 0));
            break;
        case 4:
            p.setPen(QPen(r.colour, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(mid, 4, 4);
            break;
        default:
            break;
        }
        if (r.style) x += swatch + pad;
        p.setPen(Qt::black);
        p.drawText(QRectF(x, y, textW + pad, lineH), Qt::AlignVCenter | Qt::AlignLeft, r.text);
        y += lineH;
    }
}

// The whole table in the bottom left corner: where the panel lies on it and which part of
// it the view shows.
void Overview(QPainter& p, const PreviewScene& s, const ViewTransform& view, const QRectF& device) {
    const SceneRect& t = s.table;
    if (t.Empty()) return;
    const double w = std::min(220.0, device.width() / 4);
    const double scale = w / t.Width();
    const double h = t.Height() * scale;
    const QRectF box(device.left() + 8, device.bottom() - h - 8, w, h);
    auto at = [&](double x, double y) {
        return QPointF(box.left() + (x - t.left) * scale, box.top() + (y - t.top) * scale);
    };
    p.setPen(QPen(kTableEdge, 1));
    p.setBrush(QColor(kTableFill.red(), kTableFill.green(), kTableFill.blue(), 235));
    p.drawRect(box);
    if (!s.panel.Empty()) {
        p.setPen(QPen(kPanelEdge, 1));
        p.setBrush(kPanelFill.darker(115));
        p.drawRect(QRectF(at(s.panel.left, s.panel.top), at(s.panel.right, s.panel.bottom)));
    }
    const QPointF a = view.ToWorld(device.topLeft()), b = view.ToWorld(device.bottomRight());
    QRectF shown(at(a.x(), a.y()), at(b.x(), b.y()));
    shown = shown.intersected(box);
    if (!shown.isEmpty() && shown != box) {
        p.setPen(QPen(HeadColour(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(shown);
    }
    if (s.head) {
        p.setPen(Qt::NoPen);
        p.setBrush(HeadColour());
        p.drawEllipse(at(s.head->x, s.head->y), 2.5, 2.5);
    }
}

} // namespace

QColor ToolColour(const PreviewScene& scene, int tool) {
    int index = 0;
    for (const auto& entry : scene.tools) {
        if (entry.first == tool) return kPalette[index % kPaletteSize];
        ++index;
    }
    return kPalette[(tool < 0 ? -tool : tool) % kPaletteSize];
}

bool RenderBase(QPainter& painter, const PreviewScene& scene, const ViewTransform& view,
                const QRectF& device, const std::atomic<bool>* cancel, int doneLine) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(device, Qt::white);
    painter.setClipRect(device);
    Painter p(painter, scene, view, device, doneLine < 0 ? scene.doneLine : doneLine, cancel);
    p.Rect(scene.table, kTableFill, kTableEdge);
    p.Rect(scene.panel, kPanelFill, kPanelEdge);
    bool whole = true;
    // Rapid moves under the cuts, programmed contours under their tool paths, holes on top.
    auto paths = [&](auto wanted) {
        for (const auto& path : scene.paths) {
            if (!wanted(path)) continue;
            if (p.Cancelled()) {
                whole = false;
                return;
            }
            p.Path(path);
        }
    };
    paths([](const ScenePath& path) { return path.kind == PathKind::Rapid; });
    paths([](const ScenePath& path) { return path.kind != PathKind::Rapid && path.programmed; });
    paths([](const ScenePath& path) { return path.kind != PathKind::Rapid && !path.programmed; });
    for (const auto& e : scene.edges)
        p.Edge(e);
    for (size_t i = 0; i < scene.holes.size() && whole; ++i) {
        if (i % 4096 == 0 && p.Cancelled()) whole = false;
        p.Hole(scene.holes[i]);
    }
    for (const auto& w : scene.offPanel)
        p.OffPanel(w);
    painter.restore();
    return whole && !p.Cancelled();
}

void RenderOverlay(QPainter& painter, const PreviewScene& scene, const ViewTransform& view,
                   const QRectF& device, bool legend) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(device);
    Painter p(painter, scene, view, device, scene.doneLine);
    if (scene.head) p.Head(*scene.head);
    if (legend) {
        Legend(painter, scene, device);
        Overview(painter, scene, view, device);
    }
    painter.restore();
}

void RenderScene(QPainter& painter, const PreviewScene& scene, const ViewTransform& view,
                 const QRectF& device, bool legend) {
    RenderBase(painter, scene, view, device);
    RenderOverlay(painter, scene, view, device, legend);
}

} // namespace kvn
