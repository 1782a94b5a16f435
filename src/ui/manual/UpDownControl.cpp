/*
 * Paints a control split into two halves, each with a triangle pointing outwards, and records in
 * held_ which half a mouse press landed in. A press emits pressed with whether the first half was
 * hit. The matching release clears held_ and emits released, while cancelHold clears it without a
 * signal. Only one hold is tracked at a time.
 */
#include "ui/manual/UpDownControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kvn {

UpDownControl::UpDownControl(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
    // Clicking the control never takes the keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    if (orientation == Qt::Horizontal)
        setFixedSize(64, 26);
    else
        setFixedSize(26, 64);
}

QSize UpDownControl::sizeHint() const {
    // The widget has a fixed size, so the hint is that size.
    return size();
}

void UpDownControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool h = orientation_ == Qt::Horizontal;
    // Shrunk by one pixel so the right and bottom border lines fall inside the widget.
    const QRectF r = rect().adjusted(0, 0, -1, -1);
    const QRectF first = h ? QRectF(r.left(), r.top(), r.width() / 2, r.height())
                           : QRectF(r.left(), r.top(), r.width(), r.height() / 2);
    const QRectF second =
        h ? first.translated(r.width() / 2, 0) : first.translated(0, r.height() / 2);
    for (int i = 0; i < 2; ++i) {
        const QRectF box = i == 0 ? first : second;
        p.setPen(palette().color(QPalette::Mid));
        // The held half is drawn darker, like a pressed button.
        p.setBrush(held_ == i + 1 ? palette().color(QPalette::Dark)
                                  : palette().color(QPalette::Button));
        p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        const QPointF c = box.center();
        // Triangle half-size is 28% of the shorter side: a horizontal 64x26 control has halves of
        // 31.5 x 25, giving s = 7.
        const double s = std::min(box.width(), box.height()) * 0.28;
        QPainterPath arrow;
        // The first half points left or up, and the second half points right or down.
        if (h && i == 0)
            arrow.addPolygon(
                QPolygonF({c + QPointF(-s, 0), c + QPointF(s, -s), c + QPointF(s, s)}));
        if (h && i == 1)
            arrow.addPolygon(
                QPolygonF({c + QPointF(s, 0), c + QPointF(-s, -s), c + QPointF(-s, s)}));
        if (!h && i == 0)
            arrow.addPolygon(
                QPolygonF({c + QPointF(0, -s), c + QPointF(-s, s), c + QPointF(s, s)}));
        if (!h && i == 1)
            arrow.addPolygon(
                QPolygonF({c + QPointF(0, s), c + QPointF(-s, -s), c + QPointF(s, -s)}));
        p.fillPath(arrow, isEnabled() ? palette().color(QPalette::ButtonText)
                                      : palette().color(QPalette::Mid));
    }
}

void UpDownControl::mousePressEvent(QMouseEvent* e) {
    if (held_) return; // a second button while one is held changes nothing
    const QPointF at = e->position();
    // The split is at the midpoint: on a 64-wide horizontal control, x < 32 is the first half.
    const bool first =
        orientation_ == Qt::Horizontal ? at.x() < width() / 2.0 : at.y() < height() / 2.0;
    held_ = first ? 1 : 2;
    update();
    emit pressed(first);
}

void UpDownControl::cancelHold() {
    if (!held_) return;
    held_ = 0;
    update();
}

void UpDownControl::mouseReleaseEvent(QMouseEvent*) {
    // A release after cancelHold finds no hold and emits nothing, so each released follows exactly
    // one pressed.
    if (!held_) return;
    held_ = 0;
    update();
    emit released();
}

} // namespace kvn
