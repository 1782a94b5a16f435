/*
 * Paints the logo into a transparent pixmap of the asked size: a rounded gradient panel, a row of
 * holes and the name, each placed as a fraction of the size.
 */
#include "ui/shell/Logo.h"

#include <QLinearGradient>
#include <QPainter>

namespace kvn {

QPixmap LogoPixmap(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(20, 50, 110));
    g.setColorAt(1, QColor(5, 20, 60));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 6, 6);
    // A drilled panel: a row of holes under the name.
    p.setBrush(QColor(230, 190, 60));
    const double r = size.height() * 0.06;
    // Seven holes, centred from 20% to 80% of the width at 80% of the height; at 220 x 64 they run
    // from x 44 to 176 with a radius of about 3.8.
    for (int i = 0; i < 7; ++i)
        p.drawEllipse(QPointF(size.width() * (0.2 + i * 0.1), size.height() * 0.8), r, r);
    QFont f(QStringLiteral("Sans"));
    f.setBold(true);
    f.setPixelSize(int(size.height() * 0.42));
    f.setLetterSpacing(QFont::PercentageSpacing, 110);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size.width(), size.height() * 0.68), Qt::AlignCenter,
               QStringLiteral("KORVANE"));
    return pm;
}

} // namespace kvn
