#pragma once
// The controller's network protocol over TCP (port 1025 by default).
#include "controller/LinkTransport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>
#include <QTcpSocket>

namespace kvn {

class EthernetTransport : public LinkTransport {
  public:
    EthernetTransport(QString host, quint16 port) : host_(std::move(host)), port_(port) {}

    OpenState OpenStep(int waitMs, int attemptMs) override;
    bool IsOpen() const override;
    void Close() override;
    Exchange Request(std::string_view line, int timeoutMs) override;
    Exchange Control(int code, int timeoutMs) override;
    std::string Describe() const override;

  private:
    // Opening: connect, flush the controller's reply queue, and ask the probe.
    enum class Phase { Idle, Connecting, Flushing, Probing, Open };

    Exchange Transact(const std::string& packet, int timeoutMs);
    bool Send(const std::string& bytes, QDeadlineTimer deadline);
    Exchange ReadReply(QDeadlineTimer deadline); // the caller closes after a failure
    OpenState GiveUp();

    QString host_;
    quint16 port_;
    QTcpSocket socket_;
    Phase phase_ = Phase::Idle;
    QElapsedTimer attempt_;
    std::string probe_; // the probe's reply so far
};

} // namespace kvn
