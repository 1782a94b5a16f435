#pragma once
// A picture of the machine table: one long field or two half fields, each with a stop pin
// at both ends. The code boxes and check boxes sit on it in a layout.
#include <QWidget>

namespace kvn {

class TablePicture : public QWidget {
  public:
    TablePicture(int fields, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    int fields_;
};

} // namespace kvn
