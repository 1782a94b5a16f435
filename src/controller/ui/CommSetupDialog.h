#pragma once
// "Communications": the controller link settings of KVN.INI (transport, address, port,
// serial device and speed, time-out). They take effect when the station starts next.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace kvn {

class CommSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit CommSetupDialog(QWidget* parent = nullptr);

    void load();  // from the configuration file
    void store(); // to the configuration file

    QComboBox* link;
    QLineEdit* host;
    QSpinBox* port;
    QLineEdit* device;
    QSpinBox* comm;
    QComboBox* baud;
    QSpinBox* timeout;

private:
    void linkChanged();
};

} // namespace kvn
