#pragma once
// The "Dynamic XY" picture: draws into a pixmap in picture units (machine millimetres), so
// that what is drawn stays when the page is covered; a click goes to the manual control in
// picture units.
#include <QPixmap>
#include <QWidget>

#include "manual/DynamicXY.h"

namespace kvn {

class ManualControl;

class DynXYView : public QWidget, public PictureSink {
    Q_OBJECT
  public:
    explicit DynXYView(ManualControl& control, QWidget* parent = nullptr);
    ~DynXYView() override;

    void Clear(const PictureScale& scale) override;
    void Line(double x1, double y1, double x2, double y2, Rgb colour) override;
    void Circle(double x, double y, double radius, Rgb colour) override;
    void Text(double x, double y, const std::string& text, bool opensLeft) override;

    const QPixmap& picture() const { return pixmap_; }
    QPointF toPixel(double x, double y) const;
    QPointF toPicture(QPointF pixel) const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    ManualControl& control_;
    QPixmap pixmap_;
    PictureScale scale_{-20, -20, 20, 20};
};

// The red Z bar in the frame "Z": its upper end stays in the middle of the frame, its lower
// end follows Z.
class ZBarView : public QWidget {
    Q_OBJECT
  public:
    explicit ZBarView(QWidget* parent = nullptr);
    void setLength(double twips);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    double twips_ = 0;
};

} // namespace kvn
