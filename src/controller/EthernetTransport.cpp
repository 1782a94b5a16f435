#include "controller/EthernetTransport.h"

#include "controller/EthernetPacket.h"
#include "controller/ReplyFraming.h"

namespace kvn {

bool EthernetTransport::IsOpen() const {
    return socket_.state() == QAbstractSocket::ConnectedState;
}

std::string EthernetTransport::Describe() const {
    return "ethernet " + host_.toStdString() + ":" + std::to_string(port_);
}

bool EthernetTransport::Open(int timeoutMs) {
    socket_.abort();
    QDeadlineTimer deadline(timeoutMs);
    socket_.connectToHost(host_, port_);
    if (!socket_.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
        socket_.abort();
        return false;
    }
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A flush both empties the controller's reply queue and proves that it answers.
    ethernet::Packet flush;
    flush.requestType = ethernet::kHostSends;
    flush.request = ethernet::kFlush;
    if (!Send(ethernet::Encode(flush), deadline)) return false;
    while (socket_.bytesAvailable() < 1) {
        if (deadline.hasExpired() ||
            !socket_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            socket_.abort();
            return false;
        }
    }
    socket_.read(1);
    return true;
}

Exchange EthernetTransport::Fail(LinkFailure failure, std::string raw) {
    // After a lost or late reply the byte stream can no longer be trusted: start afresh on
    // the next Connect.
    socket_.abort();
    return {std::move(raw), failure};
}

bool EthernetTransport::Send(const std::string& bytes, QDeadlineTimer deadline) {
    if (socket_.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size()))
        return false;
    while (socket_.bytesToWrite() > 0) {
        if (deadline.hasExpired() ||
            !socket_.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return false;
    }
    return true;
}

Exchange EthernetTransport::ReadReply(QDeadlineTimer deadline) {
    std::string raw;
    std::size_t chunk = 0; // bytes of the current reply packet
    while (true) {
        QByteArray got = socket_.readAll();
        raw.append(got.constData(), static_cast<std::size_t>(got.size()));
        chunk += static_cast<std::size_t>(got.size());
        if (auto end = ReplyEnd(raw); end != std::string::npos) {
            raw.resize(end);
            return {std::move(raw), LinkFailure::None};
        }
        if (chunk >= ethernet::kMaxReplyChunk) {
            // A full packet without the end: fetch the rest of the reply.
            chunk -= ethernet::kMaxReplyChunk;
            ethernet::Packet more;
            more.requestType = ethernet::kHostAsks;
            more.request = ethernet::kGetBuffer;
            if (!Send(ethernet::Encode(more), deadline))
                return Fail(deadline.hasExpired() ? LinkFailure::Timeout
                                                  : LinkFailure::ConnectionLost,
                            raw);
        }
        if (socket_.state() != QAbstractSocket::ConnectedState)
            return Fail(LinkFailure::ConnectionLost, raw);
        if (deadline.hasExpired()) return Fail(LinkFailure::Timeout, raw);
        if (!socket_.waitForReadyRead(static_cast<int>(deadline.remainingTime())) &&
            socket_.bytesAvailable() == 0) {
            if (socket_.state() != QAbstractSocket::ConnectedState ||
                socket_.error() == QAbstractSocket::RemoteHostClosedError)
                return Fail(LinkFailure::ConnectionLost, raw);
        }
    }
}

Exchange EthernetTransport::Request(std::string_view line, int timeoutMs) {
    if (!IsOpen()) return {{}, LinkFailure::NotConnected};
    QDeadlineTimer deadline(timeoutMs);
    socket_.readAll(); // nothing is owed to us between exchanges
    ethernet::Packet p;
    p.requestType = ethernet::kHostSends;
    p.request = ethernet::kGetResponse;
    p.data = std::string(line.substr(0, ethernet::kMaxData));
    if (!Send(ethernet::Encode(p), deadline))
        return Fail(deadline.hasExpired() ? LinkFailure::Timeout : LinkFailure::ConnectionLost);
    return ReadReply(deadline);
}

Exchange EthernetTransport::Control(int code, int timeoutMs) {
    if (!IsOpen()) return {{}, LinkFailure::NotConnected};
    QDeadlineTimer deadline(timeoutMs);
    socket_.readAll();
    if (!Send(ethernet::Encode(ethernet::ControlPacket(code)), deadline))
        return Fail(deadline.hasExpired() ? LinkFailure::Timeout : LinkFailure::ConnectionLost);
    return ReadReply(deadline);
}

} // namespace kvn
