#pragma once
// "Communications": the controller link's settings (transport, address, port, serial device
// and speed, time-out), stored in KVN.INI and applied to the link; the poll reconnects.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace kvn {

class ControllerLink;

class CommSetupDialog : public QDialog {
    Q_OBJECT
  public:
    CommSetupDialog(ControllerLink& link, QWidget* parent = nullptr);

    void load();  // from the link's settings
    void store(); // to the configuration file and the link

  private:
    void linkChanged();
    ControllerLink& link_;
    QComboBox* linkKind_;
    QLineEdit* host_;
    QSpinBox* port_;
    QLineEdit* device_;
    QSpinBox* comm_;
    QComboBox* baud_;
    QSpinBox* timeout_;
};

} // namespace kvn
