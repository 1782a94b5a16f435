#include "controller/EthernetTransport.h"

#include "controller/EthernetPacket.h"
#include "controller/ReplyFraming.h"

#include <algorithm>

namespace kvn {

namespace {

std::string GetResponsePacket(std::string_view line) {
    ethernet::Packet p;
    p.requestType = ethernet::kHostSends;
    p.request = ethernet::kGetResponse;
    p.data = std::string(line.substr(0, ethernet::kMaxData));
    return ethernet::Encode(p);
}
} // namespace

bool EthernetTransport::IsOpen() const {
    return phase_ == Phase::Open && socket_.state() == QAbstractSocket::ConnectedState;
}

void EthernetTransport::Close() {
    socket_.abort();
    phase_ = Phase::Idle;
}

std::string EthernetTransport::Describe() const {
    return "ethernet " + host_.toStdString() + ":" + std::to_string(port_);
}

OpenState EthernetTransport::GiveUp() {
    Close();
    return OpenState::Failed;
}

OpenState EthernetTransport::OpenStep(int waitMs, int attemptMs) {
    if (IsOpen()) return OpenState::Open;
    if (phase_ == Phase::Open || phase_ == Phase::Idle) {
        socket_.abort();
        socket_.connectToHost(host_, port_);
        phase_ = Phase::Connecting;
        probe_.clear();
        attempt_.start();
    }
    QDeadlineTimer deadline(waitMs);
    // Nothing more to do this time: the attempt goes on at the next step unless it is too old.
    auto later = [&] { return attempt_.elapsed() >= attemptMs ? GiveUp() : OpenState::Pending; };

    if (phase_ == Phase::Connecting) {
        // A connect on loopback or a local network completes within milliseconds; a short
        // look keeps an unreachable host from holding the caller.
        if (socket_.state() != QAbstractSocket::ConnectedState)
            socket_.waitForConnected(std::max(10, RemainingMs(deadline)));
        if (socket_.state() == QAbstractSocket::UnconnectedState) return GiveUp();
        if (socket_.state() != QAbstractSocket::ConnectedState) return later();
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // A flush empties the controller's reply queue, so nothing left from an earlier
        // connection answers our first command.
        ethernet::Packet flush;
        flush.requestType = ethernet::kHostSends;
        flush.request = ethernet::kFlush;
        const std::string bytes = ethernet::Encode(flush);
        socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
        socket_.flush();
        phase_ = Phase::Flushing;
    }
    if (phase_ == Phase::Flushing) {
        while (socket_.bytesAvailable() < 1) {
            if (socket_.state() != QAbstractSocket::ConnectedState) return GiveUp();
            if (!socket_.waitForReadyRead(RemainingMs(deadline)) && socket_.bytesAvailable() < 1)
                return socket_.state() == QAbstractSocket::ConnectedState ? later() : GiveUp();
        }
        socket_.read(1);
        const std::string bytes = GetResponsePacket(kProbeQuery);
        socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
        socket_.flush();
        phase_ = Phase::Probing;
    }
    // Probing: the link opens only once a complete reply arrives.
    while (true) {
        QByteArray got = socket_.readAll();
        probe_.append(got.constData(), static_cast<std::size_t>(got.size()));
        if (ReplyEnd(probe_) != std::string::npos) {
            phase_ = Phase::Open;
            return OpenState::Open;
        }
        if (socket_.state() != QAbstractSocket::ConnectedState) return GiveUp();
        if (!socket_.waitForReadyRead(RemainingMs(deadline)) && socket_.bytesAvailable() == 0)
            return socket_.state() == QAbstractSocket::ConnectedState ? later() : GiveUp();
    }
}

bool EthernetTransport::Send(const std::string& bytes, QDeadlineTimer deadline) {
    if (socket_.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size()))
        return false;
    while (socket_.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket_.waitForBytesWritten(RemainingMs(deadline)))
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
            raw.resize(end); // anything after the end answers nothing we asked
            return {std::move(raw), LinkFailure::None};
        }
        if (chunk >= ethernet::kMaxReplyChunk) {
            // A full packet without the end: fetch the rest of the reply.
            chunk -= ethernet::kMaxReplyChunk;
            ethernet::Packet more;
            more.requestType = ethernet::kHostAsks;
            more.request = ethernet::kGetBuffer;
            if (!Send(ethernet::Encode(more), deadline))
                return {std::move(raw),
                        deadline.hasExpired() ? LinkFailure::Timeout : LinkFailure::ConnectionLost};
        }
        if (socket_.state() != QAbstractSocket::ConnectedState)
            return {std::move(raw), LinkFailure::ConnectionLost};
        if (deadline.hasExpired()) return {std::move(raw), LinkFailure::Timeout};
        if (!socket_.waitForReadyRead(RemainingMs(deadline)) && socket_.bytesAvailable() == 0) {
            if (socket_.state() != QAbstractSocket::ConnectedState ||
                socket_.error() == QAbstractSocket::RemoteHostClosedError)
                return {std::move(raw), LinkFailure::ConnectionLost};
        }
    }
}

Exchange EthernetTransport::Transact(const std::string& packet, int timeoutMs) {
    if (!IsOpen()) return {{}, LinkFailure::NotConnected, false};
    QDeadlineTimer deadline(timeoutMs);
    // Nothing is owed to us between exchanges: take in what has arrived meanwhile (also from
    // the system's buffers) and drop it, and notice a peer that has gone before sending.
    socket_.waitForReadyRead(0);
    socket_.readAll();
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        Close();
        return {{}, LinkFailure::ConnectionLost, false};
    }
    Exchange e{{}, LinkFailure::ConnectionLost};
    if (Send(packet, deadline))
        e = ReadReply(deadline);
    else if (deadline.hasExpired())
        e.failure = LinkFailure::Timeout;
    // After a lost or late reply the byte stream can no longer be trusted: whichever way the
    // exchange failed, the transport closes here, and the next Connect starts afresh.
    if (e.failure != LinkFailure::None) Close();
    return e;
}

Exchange EthernetTransport::Request(std::string_view line, int timeoutMs) {
    return Transact(GetResponsePacket(line), timeoutMs);
}

Exchange EthernetTransport::Control(int code, int timeoutMs) {
    return Transact(ethernet::Encode(ethernet::ControlPacket(code)), timeoutMs);
}

} // namespace kvn
