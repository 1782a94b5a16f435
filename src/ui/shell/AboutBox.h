#pragma once
// The about box: product title, version, and a button that starts the desktop's
// system-information tool (or shows the system's details when there is none).
#include <QDialog>

class QPushButton;

namespace kvn {

class AboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit AboutBox(QWidget* parent = nullptr);

    // The first system-information tool found on this host, empty when none.
    static QString SystemInfoTool();
    static QString SystemDetails();

  private:
    void showSystemInfo();
    QPushButton* btnSysInfo_;
    QPushButton* btnOK_;
};

} // namespace kvn
