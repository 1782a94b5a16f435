/*
 * DynXYView receives the manual control's dynamic XY drawing as its picture sink: it registers
 * itself on construction and unregisters in the destructor. It draws each Clear, Line, Circle and
 * Text call into a pixmap, and paintEvent only copies that pixmap to the screen. Picture units map
 * to pixels through the scale set by the last Clear, and a click is mapped back the other way
 * before it is forwarded. ZBarView paints a red vertical bar from its middle whose length follows
 * a twip value.
 */
#include "ui/manual/DynXYView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "manual/DynamicXY.h"
#include "manual/ManualControl.h"
#include "ui/widgets/Colours.h"
#include "ui/widgets/Latin1.h"

namespace kvn {
namespace {

// Circles of a few picture units would vanish at this scale: the plot and the target keep
// a visible size.
constexpr double kMinRadiusPx = 2.5;

} // namespace

DynXYView::DynXYView(ManualControl& control, QWidget* parent) : QWidget(parent), control_(control) {
    setObjectName(QStringLiteral("PicDynXY"));
    setMinimumSize(200, 150);
    setCursor(Qt::CrossCursor);
    control_.DynXY().SetSink(this);
}

DynXYView::~DynXYView() {
    control_.DynXY().SetSink(nullptr);
}

// Linear map from the scale rectangle to the pixmap: with scale -20..20 and a 400-pixel-wide
// pixmap, x = 0 lands at (0 + 20) / 40 * 400 = 200. A span under one unit counts as one, so a
// zero-width scale cannot divide by zero.
QPointF DynXYView::toPixel(double x, double y) const {
    const double w = std::max(1.0, scale_.right - scale_.left);
    const double h = std::max(1.0, scale_.bottom - scale_.top);
    return {(x - scale_.left) / w * pixmap_.width(), (y - scale_.top) / h * pixmap_.height()};
}

// Inverse of toPixel, but it divides by the widget size rather than the pixmap size; resizeEvent
// keeps the two equal.
QPointF DynXYView::toPicture(QPointF p) const {
    const double w = scale_.right - scale_.left, h = scale_.bottom - scale_.top;
    return {scale_.left + p.x() / std::max(1, width()) * w,
            scale_.top + p.y() / std::max(1, height()) * h};
}

void DynXYView::Clear(const PictureScale& scale) {
    scale_ = scale;
    // The pixmap is reallocated only when the size changed, so a Clear at the same size reuses it.
    if (pixmap_.size() != size()) pixmap_ = QPixmap(size());
    pixmap_.fill(ToColor(kPictureBack));
    update();
}

void DynXYView::Line(double x1, double y1, double x2, double y2, Rgb colour) {
    // Before the first resize or Clear the pixmap is null, and drawing calls are dropped.
    if (pixmap_.isNull()) return;
    QPainter p(&pixmap_);
    p.setPen(ToColor(colour));
    p.drawLine(toPixel(x1, y1), toPixel(x2, y2));
    update();
}

void DynXYView::Circle(double x, double y, double radius, Rgb colour) {
    if (pixmap_.isNull()) return;
    QPainter p(&pixmap_);
    p.setPen(ToColor(colour));
    // The scaled radius has a floor of kMinRadiusPx per 10 units of radius: radius 10 on a
    // 4000-unit-wide scale in a 400-pixel pixmap scales to 1 px, so the floor of 2.5 px is drawn.
    const double px =
        std::max(kMinRadiusPx * radius / 10,
                 radius / std::max(1.0, scale_.right - scale_.left) * pixmap_.width());
    const QPointF c = toPixel(x, y);
    p.drawEllipse(c, px, px);
    // The display plots every 50 ms: repaint only where the circle went.
    update(QRectF(c.x() - px - 2, c.y() - px - 2, 2 * px + 4, 2 * px + 4).toAlignedRect());
}

void DynXYView::Text(double x, double y, const std::string& text, bool opensLeft) {
    if (pixmap_.isNull()) return;
    QPainter p(&pixmap_);
    p.setPen(ToColor(kPictureFore));
    const QString t = ToQ(text);
    const QFontMetrics fm(p.font());
    QPointF at = toPixel(x, y);
    if (opensLeft) {
        // End the label where the picture's letters would have ended: short of the mark.
        const QPointF end = toPixel(x + kLetterWidth * static_cast<double>(text.size()), y);
        at.setX(end.x() - fm.horizontalAdvance(t));
    }
    // drawText places the baseline at the point, so adding the ascent puts the top of the text at
    // the mark.
    p.drawText(at + QPointF(0, fm.ascent()), t);
    update();
}

void DynXYView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!pixmap_.isNull()) p.drawPixmap(0, 0, pixmap_);
}

void DynXYView::mousePressEvent(QMouseEvent* e) {
    const QPointF at = toPicture(e->position());
    // Only whether the left button was used is passed on; every other button counts as not left.
    control_.DynXY().Click(at.x(), at.y(), e->button() == Qt::LeftButton);
}

void DynXYView::resizeEvent(QResizeEvent*) {
    // A resize that keeps the size changes nothing, and the old drawing stays.
    if (pixmap_.size() == size()) return;
    pixmap_ = QPixmap(size());
    control_.DynXY().Clear(); // the drawing is made anew at the new size
}

ZBarView::ZBarView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ZBar"));
    setMinimumSize(24, 112);
}

void ZBarView::setLength(double twips) {
    // An equal length skips the repaint.
    if (twips == twips_) return;
    twips_ = twips;
    update();
}

void ZBarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setClipRect(rect());
    QPen pen(QColor(255, 0, 0), 5);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    const double x = width() / 2.0, top = height() / 2.0;
    // 15 twips to a pixel at 96 dots per inch.
    const double bottom = std::clamp(top + twips_ / 15.0, -10.0, height() + 10.0);
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
}

} // namespace kvn
