#pragma once
// The station's logo, drawn rather than shipped as an image file.
#include <QLabel>
#include <QPixmap>

namespace kvn {

QPixmap LogoPixmap(QSize size);

// The logo picture of the main window; a double click shows the about box.
class LogoLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
  signals:
    void doubleClicked();

  protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { emit doubleClicked(); }
};

} // namespace kvn
