/*
 * Paints the table picture: a grey area inset 6 pixels from the widget's edges, holding fields_
 * equal cream fields side by side, each with a black outline and a red pin circle near both ends.
 */
#include "ui/barcode/TablePicture.h"

#include <QPainter>

namespace kvn {

TablePicture::TablePicture(int fields, QWidget* parent) : QWidget(parent), fields_(fields) {
    setMinimumSize(420, 56);
}

void TablePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all = QRectF(rect()).adjusted(6, 6, -6, -6);
    p.fillRect(all, QColor(128, 128, 128));
    // Example: at the minimum width of 420 the inset area is 408 wide, so two fields are (408 -
    // 16) / 2 = 196 each, and one field is the full 408.
    const double gap = fields_ > 1 ? 16 : 0;
    const double w = (all.width() - gap * (fields_ - 1)) / fields_;
    for (int i = 0; i < fields_; ++i) {
        const QRectF f(all.left() + i * (w + gap), all.top() + 4, w, all.height() - 8);
        p.fillRect(f, QColor(222, 206, 160));
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(f);
        p.setBrush(Qt::red);
        const double r = 4;
        p.drawEllipse(QPointF(f.left() + 2, f.center().y()), r, r); // stop pins
        p.drawEllipse(QPointF(f.right() - 2, f.center().y()), r, r);
        // drawRect fills with the current brush, so without this reset the next field's outline
        // would be filled red over its cream.
        p.setBrush(Qt::NoBrush);
    }
}

} // namespace kvn
