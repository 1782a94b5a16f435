#include "ui/preview/PreviewCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

#include "draw/SceneRenderer.h"

namespace kvn {

namespace {
constexpr double kPickPixels = 6; // how near the pointer must come to an item to name it
}

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName("previewCanvas");
    setMouseTracking(true);
    setMinimumSize(320, 200);
    setFocusPolicy(Qt::WheelFocus);
}

void PreviewCanvas::SetScene(PreviewScene scene) {
    scene_ = std::move(scene);
    Fit();
}

void PreviewCanvas::SetRunState(int doneLine, std::optional<ScenePoint> head) {
    if (scene_.doneLine == doneLine && scene_.head.has_value() == head.has_value() &&
        (!head || (scene_.head->x == head->x && scene_.head->y == head->y)))
        return;
    scene_.doneLine = doneLine;
    scene_.head = head;
    update();
}

void PreviewCanvas::Fit() {
    const SceneRect b = scene_.Bounds();
    view_.Fit(QRectF(b.left, b.top, b.Width(), b.Height()), QSizeF(size()));
    fitted_ = true;
    update();
}

QString PreviewCanvas::TextAt(const QPointF& device) const {
    const QPointF w = view_.ToWorld(device);
    const auto hit = HitTest(scene_, {w.x(), w.y()}, kPickPixels / view_.Scale());
    if (!hit) return {};
    return QString::fromLatin1(DescribeHit(scene_, *hit).c_str());
}

void PreviewCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    RenderScene(p, scene_, view_, QRectF(rect()));
}

void PreviewCanvas::resizeEvent(QResizeEvent*) {
    if (fitted_) Fit();
}

void PreviewCanvas::wheelEvent(QWheelEvent* e) {
    const double steps = e->angleDelta().y() / 120.0;
    if (steps == 0) return;
    view_.ZoomAbout(e->position(), std::pow(1.25, steps));
    fitted_ = false;
    update();
    e->accept();
}

void PreviewCanvas::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        dragFrom_ = e->position();
        setCursor(Qt::ClosedHandCursor);
    }
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_) {
        view_.Pan(e->position() - dragFrom_);
        dragFrom_ = e->position();
        fitted_ = false;
        update();
    }
    emit hoverChanged(TextAt(e->position()));
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        unsetCursor();
    }
}

void PreviewCanvas::mouseDoubleClickEvent(QMouseEvent*) {
    Fit();
}

} // namespace kvn
