#pragma once
// The controller's ASCII protocol over a serial port: the command line and a carriage return,
// or the single control character; the reply ends with the acknowledge or an error line.
#include "controller/LinkTransport.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QString>

namespace kvn {

class SerialTransport : public LinkTransport {
  public:
    SerialTransport(QString device, int baudRate) : device_(std::move(device)), baud_(baudRate) {}

    bool Open(int timeoutMs) override;
    bool IsOpen() const override { return port_.isOpen(); }
    void Close() override { port_.close(); }
    Exchange Request(std::string_view line, int timeoutMs) override;
    Exchange Control(int code, int timeoutMs) override;
    std::string Describe() const override { return "serial " + device_.toStdString(); }

  private:
    Exchange Transact(const std::string& bytes, int timeoutMs);

    QString device_;
    int baud_;
    QSerialPort port_;
};

} // namespace kvn
