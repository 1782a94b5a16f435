/*
 * Keeps the view's scale and offset: Fit sets both and records the fit scale that bounds later
 * zooms, ZoomAbout rescales while pinning a world point, and Pan shifts only the offset.
 */
#include "draw/ViewTransform.h"

#include <algorithm>

namespace kvn {

void ViewTransform::Fit(const QRectF& world, const QSizeF& viewport, double margin) {
    const double w = viewport.width() - 2 * margin, h = viewport.height() - 2 * margin;
    if (world.width() <= 0 || world.height() <= 0 || w <= 0 || h <= 0) return;
    scale_ = std::min(w / world.width(), h / world.height());
    fitScale_ = scale_;
    const QPointF viewCentre(viewport.width() / 2, viewport.height() / 2);
    offset_ = viewCentre - world.center() * scale_;
}

void ViewTransform::ZoomAbout(const QPointF& at, double factor) {
    if (factor <= 0) return;
    const QPointF world = ToWorld(at);
    // With a fit scale of 2 pixels per millimetre, zoom is held between 0.5 and 800.
    scale_ = std::clamp(scale_ * factor, fitScale_ / 4, fitScale_ * 400);
    offset_ = at - world * scale_;
}

void ViewTransform::Pan(const QPointF& pixels) {
    offset_ += pixels;
}

} // namespace kvn
