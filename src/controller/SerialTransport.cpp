/*
 * Talks to the controller over a serial port by writing each command and reading until ReplyEnd
 * finds the end of the reply. The link opens only once the probe query, sent with a carriage
 * return, gets a complete reply. open_ records that, and attempt_ times the running attempt and is
 * invalidated on success. A port failure closes the port, so the link must then be opened again
 * through OpenStep.
 */
#include "controller/SerialTransport.h"

#include "controller/ReplyFraming.h"

#include <algorithm>

namespace kvn {

void SerialTransport::Close() {
    if (port_.isOpen()) port_.close();
    open_ = false;
}

// An unplugged adapter or a vanished device: the port is of no more use and must be opened
// again once the device is back.
bool SerialTransport::PortFailed() const {
    const auto e = port_.error();
    // Only these errors count as a dead port. Any other error leaves the port open and the wait
    // goes on until the deadline.
    return e == QSerialPort::ResourceError || e == QSerialPort::DeviceNotFoundError ||
           e == QSerialPort::PermissionError || e == QSerialPort::NotOpenError;
}

OpenState SerialTransport::OpenStep(int waitMs, int attemptMs) {
    if (IsOpen()) return OpenState::Open;
    // A fresh attempt starts when the port is closed, no attempt is running, or the running one is
    // older than attemptMs. Otherwise this call only goes on waiting for the probe reply already
    // asked for.
    if (!port_.isOpen() || attempt_.isValid() == false || attempt_.elapsed() >= attemptMs) {
        Close();
        port_.setPortName(device_);
        if (!port_.open(QIODevice::ReadWrite)) return OpenState::Failed;
        port_.setBaudRate(baud_);
        port_.setDataBits(QSerialPort::Data8);
        port_.setParity(QSerialPort::NoParity);
        port_.setStopBits(QSerialPort::OneStop);
        port_.setFlowControl(QSerialPort::NoFlowControl);
        // Drops bytes buffered in both directions, so nothing left from before can complete the
        // probe.
        port_.clear();
        probe_.clear();
        attempt_.start();
        std::string bytes(kProbeQuery);
        bytes += kCrChar;
        port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    QDeadlineTimer deadline(waitMs);
    while (true) {
        // A zero wait pushes out the queued probe bytes without blocking.
        port_.waitForBytesWritten(0);
        QByteArray got = port_.readAll();
        probe_.append(got.constData(), static_cast<std::size_t>(got.size()));
        if (ReplyEnd(probe_) != std::string::npos) {
            open_ = true;
            attempt_.invalidate();
            return OpenState::Open;
        }
        if (PortFailed()) {
            Close();
            return OpenState::Failed;
        }
        if (deadline.hasExpired() || !port_.waitForReadyRead(RemainingMs(deadline))) {
            if (PortFailed()) {
                Close();
                return OpenState::Failed;
            }
            if (deadline.hasExpired() || port_.bytesAvailable() == 0) {
                // A quiet port during a young attempt gives Pending and keeps the port and the
                // partial probe_ for the next call.
                if (attempt_.elapsed() < attemptMs) return OpenState::Pending;
                Close();
                return OpenState::Failed;
            }
        }
    }
}

Exchange SerialTransport::Transact(const std::string& bytes, int timeoutMs) {
    if (!IsOpen()) return {{}, LinkFailure::NotConnected, false};
    QDeadlineTimer deadline(timeoutMs);
    // lost closes the port so the next exchange needs OpenStep again; sent tells the caller
    // whether bytes may have reached the controller.
    auto lost = [&](std::string raw, bool sent) {
        Close();
        return Exchange{std::move(raw), LinkFailure::ConnectionLost, sent};
    };
    // The tail of a reply that came after an earlier time-out must not answer this command.
    port_.waitForReadyRead(0);
    port_.readAll();
    // After readAll, clear also drops input still held below the port's buffer.
    port_.clear(QSerialPort::Input);
    if (PortFailed()) return lost({}, false);
    if (port_.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) return lost({}, false);
    while (port_.bytesToWrite() > 0) {
        // Unlike lost, a time-out leaves the port open.
        if (deadline.hasExpired()) return {{}, LinkFailure::Timeout};
        if (!port_.waitForBytesWritten(RemainingMs(deadline)) && PortFailed())
            return lost({}, true);
    }
    std::string raw;
    while (true) {
        QByteArray got = port_.readAll();
        raw.append(got.constData(), static_cast<std::size_t>(got.size()));
        if (auto end = ReplyEnd(raw); end != std::string::npos) {
            raw.resize(end);
            return {std::move(raw), LinkFailure::None};
        }
        if (PortFailed()) return lost(std::move(raw), true);
        // A time-out returns what arrived and leaves the port open; the next Transact drops the
        // late tail before it sends.
        if (deadline.hasExpired()) return {std::move(raw), LinkFailure::Timeout};
        if (!port_.waitForReadyRead(RemainingMs(deadline)) && PortFailed())
            return lost(std::move(raw), true);
    }
}

Exchange SerialTransport::Request(std::string_view line, int timeoutMs) {
    std::string bytes(line);
    bytes += kCrChar;
    return Transact(bytes, timeoutMs);
}

Exchange SerialTransport::Control(int code, int timeoutMs) {
    // The control code goes out as a single byte with no carriage return, whereas Request appends
    // one.
    return Transact(std::string(1, static_cast<char>(code)), timeoutMs);
}

} // namespace kvn
