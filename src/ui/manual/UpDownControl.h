#pragma once
// A two-arrow up-down control that jogs while a mouse button is held on it: it reports the
// press with the half of the control the pointer is in (left or upper half first) and the
// release.
#include <QWidget>

namespace kvn {

class UpDownControl : public QWidget {
    Q_OBJECT
  public:
    UpDownControl(Qt::Orientation orientation, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // Lets go of a press whose release will not come here (a message took the mouse).
    void cancelHold();

  signals:
    void pressed(bool firstHalf);
    void released();

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    Qt::Orientation orientation_;
    int held_ = 0; // 0 none, 1 first half, 2 second half
};

} // namespace kvn
