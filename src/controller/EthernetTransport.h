#pragma once
// The controller's network protocol over TCP (port 1025 by default).
#include "controller/LinkTransport.h"

#include <QDeadlineTimer>
#include <QString>
#include <QTcpSocket>

namespace kvn {

class EthernetTransport : public LinkTransport {
  public:
    EthernetTransport(QString host, quint16 port) : host_(std::move(host)), port_(port) {}

    bool Open(int timeoutMs) override;
    bool IsOpen() const override;
    void Close() override { socket_.abort(); }
    Exchange Request(std::string_view line, int timeoutMs) override;
    Exchange Control(int code, int timeoutMs) override;
    std::string Describe() const override;

  private:
    bool Send(const std::string& bytes, QDeadlineTimer deadline);
    Exchange ReadReply(QDeadlineTimer deadline);
    Exchange Fail(LinkFailure failure, std::string raw = {});

    QString host_;
    quint16 port_;
    QTcpSocket socket_;
};

} // namespace kvn
