#include "controller/SimServer.h"

#include "controller/EthernetPacket.h"

#include <QThread>
#include <QTimer>

namespace kvn {

SimServer::SimServer(SimServerOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), pacer_(options_.speed),
      faults_(options_.faults), server_(this) {
    engine_.SetHomeDelayMs(options_.homeDelayMs);
    connect(&server_, &QTcpServer::newConnection, this, [this] { OnNewConnection(); });
}

bool SimServer::Listen(QString* error) {
    if (server_.listen(options_.address, options_.port)) return true;
    if (error) *error = server_.errorString();
    return false;
}

void SimServer::OnNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        if (faults_.Plan().refuse) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (client_) {
            client_->abort();
            client_->deleteLater();
        }
        client_ = socket;
        in_.clear();
        rest_.clear();
        waiting_ = false;
        faults_.NewConnection();
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (socket == client_) OnReadyRead();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void SimServer::OnReadyRead() {
    QByteArray got = client_->readAll();
    in_.append(got.constData(), static_cast<std::size_t>(got.size()));
    Process();
}

void SimServer::Write(const std::string& raw) {
    if (!client_) return;
    std::string first = raw.substr(0, ethernet::kMaxReplyChunk);
    rest_ = raw.size() > first.size() ? raw.substr(first.size()) : std::string();
    client_->write(first.data(), static_cast<qint64>(first.size()));
}

void SimServer::Answer(std::string raw, int delayMs) {
    if (delayMs <= 0) {
        Write(raw);
        return;
    }
    waiting_ = true;
    QPointer<QTcpSocket> socket = client_;
    QTimer::singleShot(delayMs, this, [this, socket, raw = std::move(raw)] {
        if (!socket || socket != client_) return;
        waiting_ = false;
        Write(raw);
        Process();
    });
}

void SimServer::Process() {
    while (client_ && !waiting_) {
        auto packet = ethernet::TakePacket(in_);
        if (!packet) return;
        switch (packet->request) {
        case ethernet::kFlush:
            rest_.clear();
            client_->write("\x06", 1);
            continue;
        case ethernet::kReadReady: {
            char ready[2] = {static_cast<char>(rest_.empty() ? 0 : 1), 0};
            client_->write(ready, 2);
            continue;
        }
        case ethernet::kGetBuffer:
            if (rest_.empty())
                client_->write("\x06", 1);
            else
                Write(rest_);
            continue;
        default:
            break;
        }

        int code = 0;
        std::string line;
        if (packet->request == ethernet::kControlResponse) {
            // Hosts put the character in either byte of wValue.
            code = packet->value0 ? packet->value0 : packet->value1;
        } else if (packet->request == ethernet::kGetResponse) {
            line = packet->data;
            if (line.size() == 1 && line[0] >= 1 && line[0] <= 26) code = line[0];
        } else {
            client_->write("\aERR003\r", 8);
            continue;
        }
        if (options_.log)
            options_.log(code ? std::string{'^', static_cast<char>('A' + code - 1)} : line);

        sim::FaultAction act = faults_.Next();
        if (act.drop) {
            client_->abort();
            client_->deleteLater();
            client_ = nullptr;
            return;
        }
        pacer_.Sync(engine_);
        std::string raw = code ? engine_.ControlChar(code) : engine_.Command(line);
        if (act.garbage) raw = sim::GarbageReply();
        Answer(std::move(raw), act.delayMs);
    }
}

SimServerThread::SimServerThread(SimServerOptions options) : options_(std::move(options)) {}

SimServerThread::~SimServerThread() {
    if (!thread_) return;
    thread_->quit();
    thread_->wait();
}

bool SimServerThread::Start() {
    thread_ = std::make_unique<QThread>();
    server_ = new SimServer(options_);
    server_->moveToThread(thread_.get());
    QObject::connect(thread_.get(), &QThread::finished, server_, &QObject::deleteLater);
    thread_->start();
    bool ok = false;
    QMetaObject::invokeMethod(
        server_,
        [this, &ok] {
            ok = server_->Listen();
            port_ = server_->Port();
        },
        Qt::BlockingQueuedConnection);
    return ok;
}

void SimServerThread::Call(const std::function<void(SimServer&)>& fn) {
    QMetaObject::invokeMethod(
        server_, [this, &fn] { fn(*server_); }, Qt::BlockingQueuedConnection);
}

} // namespace kvn
