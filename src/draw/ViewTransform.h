#pragma once
// The preview's view: table millimetres to device pixels by one scale and an offset (no
// rotation, no flip: machine Y runs down the picture). Fit shows a world rectangle whole and
// centred; zoom keeps the world point under the pointer where it is; pan moves by pixels.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace kvn {

class ViewTransform {
  public:
    // Shows `world` whole in a viewport of `viewport` pixels, centred, with `margin` pixels
    // all round. An empty world or viewport keeps the view as it is.
    void Fit(const QRectF& world, const QSizeF& viewport, double margin = 16);
    // Multiplies the scale by `factor` about the device point `at`, within 1/4 to 400 times
    // the scale of the last fit.
    void ZoomAbout(const QPointF& at, double factor);
    void Pan(const QPointF& pixels);

    QPointF ToDevice(const QPointF& world) const { return world * scale_ + offset_; }
    QPointF ToWorld(const QPointF& device) const { return (device - offset_) / scale_; }
    double Scale() const { return scale_; } // pixels per millimetre
    QTransform Transform() const {
        return QTransform(scale_, 0, 0, scale_, offset_.x(), offset_.y());
    }

  private:
    double scale_ = 1;
    double fitScale_ = 1;
    QPointF offset_;
};

} // namespace kvn
