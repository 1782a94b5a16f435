#include "controller/SerialTransport.h"

#include "controller/ReplyFraming.h"

namespace kvn {

bool SerialTransport::Open(int /*timeoutMs*/) {
    if (port_.isOpen()) port_.close();
    port_.setPortName(device_);
    if (!port_.open(QIODevice::ReadWrite)) return false;
    port_.setBaudRate(baud_);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.clear();
    return true;
}

Exchange SerialTransport::Transact(const std::string& bytes, int timeoutMs) {
    if (!port_.isOpen()) return {{}, LinkFailure::NotConnected};
    QDeadlineTimer deadline(timeoutMs);
    // The tail of a reply that came after an earlier time-out must not answer this command.
    port_.readAll();
    port_.clear(QSerialPort::Input);
    auto lost = [&](std::string raw) {
        port_.close();
        return Exchange{std::move(raw), LinkFailure::ConnectionLost};
    };
    if (port_.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) return lost({});
    while (port_.bytesToWrite() > 0) {
        if (deadline.hasExpired()) return {{}, LinkFailure::Timeout};
        if (!port_.waitForBytesWritten(static_cast<int>(deadline.remainingTime())) &&
            port_.error() == QSerialPort::ResourceError)
            return lost({});
    }
    std::string raw;
    while (true) {
        QByteArray got = port_.readAll();
        raw.append(got.constData(), static_cast<std::size_t>(got.size()));
        if (auto end = ReplyEnd(raw); end != std::string::npos) {
            raw.resize(end);
            return {std::move(raw), LinkFailure::None};
        }
        if (deadline.hasExpired()) return {std::move(raw), LinkFailure::Timeout};
        if (!port_.waitForReadyRead(static_cast<int>(deadline.remainingTime())) &&
            port_.error() == QSerialPort::ResourceError)
            return lost(std::move(raw));
    }
}

Exchange SerialTransport::Request(std::string_view line, int timeoutMs) {
    std::string bytes(line);
    bytes += kCrChar;
    return Transact(bytes, timeoutMs);
}

Exchange SerialTransport::Control(int code, int timeoutMs) {
    return Transact(std::string(1, static_cast<char>(code)), timeoutMs);
}

} // namespace kvn
