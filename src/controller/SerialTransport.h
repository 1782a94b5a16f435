#pragma once
// The controller's ASCII protocol over a serial port: the command line and a carriage return,
// or the single control character; the reply ends with the acknowledge or an error line.
#include "controller/LinkTransport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QString>

namespace kvn {

class SerialTransport : public LinkTransport {
  public:
    SerialTransport(QString device, int baudRate) : device_(std::move(device)), baud_(baudRate) {}

    OpenState OpenStep(int waitMs, int attemptMs) override;
    bool IsOpen() const override { return open_ && port_.isOpen(); }
    void Close() override;
    Exchange Request(std::string_view line, int timeoutMs) override;
    Exchange Control(int code, int timeoutMs) override;
    std::string Describe() const override { return "serial " + device_.toStdString(); }

  private:
    Exchange Transact(const std::string& bytes, int timeoutMs);
    bool PortFailed() const;

    QString device_;
    int baud_;
    QSerialPort port_;
    bool open_ = false; // the probe was answered
    QElapsedTimer attempt_;
    std::string probe_;
};

} // namespace kvn
