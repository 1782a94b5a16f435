/*
 * Serves the virtual controller to one TCP client at a time. OnNewConnection replaces any earlier
 * client, OnReadyRead gathers its bytes into in_, and Process frames packets from in_. Process
 * answers the buffer requests itself and passes command lines and control characters to the engine
 * once the fault plan has had its say. A reply longer than one chunk is split: the first chunk is
 * written and the rest waits in rest_ for get-buffer requests. A delayed answer sets waiting_,
 * which halts Process until the timer writes the reply and resumes it. SimServerThread runs the
 * server on a thread of its own and makes blocking calls into it.
 */
#include "controller/SimServer.h"

#include "controller/EthernetPacket.h"

#include <QThread>
#include <QTimer>

namespace kvn {

// pacer_ and faults_ read options_ after it has been moved in. This works only because options_ is
// declared before them.
SimServer::SimServer(SimServerOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), pacer_(options_.speed),
      faults_(options_.faults), server_(this) {
    engine_.SetHomeDelayMs(options_.homeDelayMs);
    connect(&server_, &QTcpServer::newConnection, this, [this] { OnNewConnection(); });
}

SimServer::~SimServer() {
    // The sockets outlive our members by a moment and say goodbye as they go.
    if (client_) client_->disconnect(this);
}

bool SimServer::Listen(QString* error) {
    if (server_.listen(options_.address, options_.port)) return true;
    if (error) *error = server_.errorString();
    return false;
}

void SimServer::OnNewConnection() {
    // Drains every pending connection. Under a refusing fault plan each one is aborted at once,
    // and the current client stays.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        if (faults_.Plan().refuse) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        DropClient(); // a new client replaces the old one, and what it left unanswered
        client_ = socket;
        faults_.NewConnection();
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The check ignores any signal from a socket that is no longer client_.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (socket == client_) OnReadyRead();
        });
        // Whatever a departed client left unanswered is nobody's business any more.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket == client_) DropClient();
        });
        // The socket deletes itself once it disconnects, whether or not it is still the client.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void SimServer::OnReadyRead() {
    // The limit is checked before anything is read. With 60 KiB waiting in in_ and 8 KiB
    // available, the total of 68 KiB exceeds kMaxBacklog (64 KiB), and the client is dropped
    // unread.
    if (in_.size() + static_cast<std::size_t>(client_->bytesAvailable()) > kMaxBacklog) {
        DropClient();
        return;
    }
    QByteArray got = client_->readAll();
    in_.append(got.constData(), static_cast<std::size_t>(got.size()));
    Process();
}

// Also forgets the unframed input and the unfetched reply bytes. A pending delayed answer then
// finds a different client_ and does nothing.
void SimServer::DropClient() {
    if (client_) {
        QTcpSocket* socket = client_;
        client_ = nullptr;
        socket->disconnect(this); // nothing it does reaches us any more
        // Not aborted here: this may run inside one of the socket's own signals, and the
        // socket must not lose its engine under its feet.
        QMetaObject::invokeMethod(socket, &QAbstractSocket::abort, Qt::QueuedConnection);
        socket->deleteLater();
    }
    in_.clear();
    rest_.clear();
    waiting_ = false;
}

void SimServer::WriteRaw(const char* data, qint64 size) {
    if (!client_) return;
    client_->write(data, size);
    // A client that never reads its answers would make us hold them for ever.
    if (client_->bytesToWrite() > kMaxUnread) DropClient();
}

// Only the first kMaxReplyChunk bytes go out now. The remainder replaces whatever rest_ held, and
// a reply of at most one chunk leaves rest_ empty.
void SimServer::Write(const std::string& raw) {
    if (!client_) return;
    std::string first = raw.substr(0, ethernet::kMaxReplyChunk);
    rest_ = raw.size() > first.size() ? raw.substr(first.size()) : std::string();
    WriteRaw(first.data(), static_cast<qint64>(first.size()));
}

// Setting waiting_ stops Process until the timer fires. The QPointer makes the timer do nothing if
// the socket was deleted or replaced in the meantime.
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

// Only the front packet is checked. Its first byte must be one of the two host request types. For
// a send packet with a full header, bytes 6 and 7 form a big-endian length, so 0x01 0x02 gives
// 258, and a length beyond kMaxData is refused. Empty input and a short header pass, since more
// bytes may still come.
bool SimServer::FrontIsFramable() const {
    if (in_.empty()) return true;
    const auto type = static_cast<std::uint8_t>(in_[0]);
    if (type != ethernet::kHostSends && type != ethernet::kHostAsks) return false;
    if (type == ethernet::kHostSends && in_.size() >= ethernet::kHeaderSize) {
        const std::size_t len = (static_cast<std::size_t>(static_cast<std::uint8_t>(in_[6])) << 8) |
                                static_cast<std::uint8_t>(in_[7]);
        if (len > ethernet::kMaxData) return false;
    }
    return true;
}

// The flag keeps at most one deferred run queued. The zero-delay timer lets the event loop deliver
// new connections and disconnects first.
void SimServer::ProcessLater() {
    if (processLater_) return;
    processLater_ = true;
    QTimer::singleShot(0, this, [this] {
        processLater_ = false;
        Process();
    });
}

// Which request type each request must come with.
static bool RequestTypeFits(const ethernet::Packet& p) {
    // A request the switch does not list fits no type and is answered with the error line.
    switch (p.request) {
    case ethernet::kGetResponse:
    case ethernet::kFlush:
        return p.requestType == ethernet::kHostSends;
    case ethernet::kControlResponse:
    case ethernet::kReadReady:
    case ethernet::kGetBuffer:
        return p.requestType == ethernet::kHostAsks;
    default:
        return false;
    }
}

void SimServer::Process() {
    int budget = kPacketsPerTurn;
    while (client_ && !waiting_) {
        if (!FrontIsFramable()) {
            DropClient();
            return;
        }
        // Once the budget is spent, a further run is queued only when a whole header is waiting. A
        // shorter remainder waits for the next readyRead.
        if (budget-- == 0) {
            // Let the event loop in: a new client, or the old one leaving, ends this backlog.
            if (ethernet::kHeaderSize <= in_.size()) ProcessLater();
            return;
        }
        auto packet = ethernet::TakePacket(in_);
        // An incomplete packet stays in in_ until more bytes arrive.
        if (!packet) return;
        if (!RequestTypeFits(*packet)) {
            // The error reply is eight bytes: BEL, "ERR003" and a carriage return.
            WriteRaw("\aERR003\r", 8);
            continue;
        }
        switch (packet->request) {
        case ethernet::kFlush:
            rest_.clear();
            // Flush discards the unfetched remainder and acknowledges with the single byte 0x06.
            WriteRaw("\x06", 1);
            continue;
        case ethernet::kReadReady: {
            // The first of the two bytes is 1 while a remainder waits in rest_, otherwise 0.
            char ready[2] = {static_cast<char>(rest_.empty() ? 0 : 1), 0};
            WriteRaw(ready, 2);
            continue;
        }
        case ethernet::kGetBuffer:
            // Write sends the next chunk of the remainder and keeps the rest, so repeated requests
            // walk through a long reply. With nothing left, the answer is the acknowledge byte.
            if (rest_.empty())
                WriteRaw("\x06", 1);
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
        } else {
            line = packet->data;
            // A data packet holding one byte from 1 to 26 is also taken as a control character, so
            // the byte 3 is logged as "^C".
            if (line.size() == 1 && line[0] >= 1 && line[0] <= 26) code = line[0];
        }
        if (options_.log)
            options_.log(code ? std::string{'^', static_cast<char>('A' + code - 1)} : line);

        // The fault plan is consulted once per command and may drop the client, garble the reply
        // or delay it.
        sim::FaultAction act = faults_.Next();
        if (act.drop) {
            DropClient();
            return;
        }
        // The engine's clock is brought up to date before it answers.
        pacer_.Sync(engine_);
        std::string raw = code ? engine_.ControlChar(code) : engine_.Command(line);
        if (act.garbage) raw = sim::GarbageReply();
        Answer(std::move(raw), act.delayMs);
    }
}

SimServerThread::SimServerThread(SimServerOptions options) : options_(std::move(options)) {}

// Quitting the loop emits finished, which hands the server to deleteLater. wait then blocks until
// the thread has ended.
SimServerThread::~SimServerThread() {
    if (!thread_) return;
    thread_->quit();
    thread_->wait();
}

// Start must come before Port or Call. Listen runs on the new thread, and the caller blocks until
// it returns and the bound port is recorded, which is a free port when the options ask for 0.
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

// fn runs on the server's thread while the caller blocks. It must not be called from that thread,
// where a blocking queued call deadlocks.
void SimServerThread::Call(const std::function<void(SimServer&)>& fn) {
    QMetaObject::invokeMethod(
        server_, [this, &fn] { fn(*server_); }, Qt::BlockingQueuedConnection);
}

} // namespace kvn
