#pragma once
// "Plant Monitoring": the broker, topic prefix, user, password file and CA file of position
// sharing, and the state of the connection. OK stores them and reconnects.
#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;

namespace kvn {

class PositionShare;

class PlantMonitoringDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PlantMonitoringDialog(PositionShare& share, QWidget* parent = nullptr);

    void load();  // from the share's settings
    void store(); // to KVN.INI and the share

    QLineEdit* broker;
    QLineEdit* topic;
    QLineEdit* username;
    QLineEdit* passwordFile;
    QLineEdit* caFile;
    QLabel* status;

  private:
    PositionShare& share_;
    QTimer refresh_;
};

} // namespace kvn
