#pragma once
// The virtual controller served over the controller's network protocol, one client at a time
// as a real controller does (a new client replaces the old one). Used by kvn-sim, and on a
// thread of its own by tests and benchmarks.
//
// It does not trust its client: a client that sends more than kMaxBacklog bytes ahead of the
// answers, leaves more than kMaxUnread reply bytes unread, or sends a packet that cannot be
// framed (an unknown request type, more data than a packet holds) is dropped. What a departed
// client left unanswered is discarded, and the work is done a few packets at a time so that a
// new client is accepted while an old one still floods.
#include "sim/FaultPlan.h"
#include "sim/SimPacer.h"
#include "sim/VirtualController.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <deque>
#include <functional>
#include <memory>
#include <string>

class QThread;

namespace kvn {

struct SimServerOptions {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 1025; // 0: any free port
    double speed = 1.0;
    double homeDelayMs = 2000;
    sim::FaultPlan faults;
    // Called with every command line received, control characters as "^A" .. "^Z".
    std::function<void(const std::string&)> log;
};

class SimServer : public QObject {
  public:
    static constexpr std::size_t kMaxBacklog = 64 * 1024;
    static constexpr qint64 kMaxUnread = 1024 * 1024;
    static constexpr int kPacketsPerTurn = 32;

    explicit SimServer(SimServerOptions options, QObject* parent = nullptr);
    ~SimServer() override;

    bool Listen(QString* error = nullptr);
    quint16 Port() const { return server_.serverPort(); }
    sim::VirtualController& Engine() { return engine_; }
    sim::SimPacer& Pacer() { return pacer_; }
    void SetFaults(const sim::FaultPlan& faults) { faults_.SetPlan(faults); }

  private:
    void OnNewConnection();
    void OnReadyRead();
    void Process();
    void ProcessLater();
    // False when the packet at the front of the input can never be framed.
    bool FrontIsFramable() const;
    void DropClient();
    void Answer(std::string raw, int delayMs);
    void Write(const std::string& raw);
    void WriteRaw(const char* data, qint64 size);

    SimServerOptions options_;
    sim::VirtualController engine_;
    sim::SimPacer pacer_;
    sim::FaultState faults_;
    QTcpServer server_;
    QPointer<QTcpSocket> client_;
    std::string in_;
    std::string rest_; // reply bytes beyond the first packet, fetched by "get buffer"
    bool waiting_ = false;
    bool processLater_ = false;
};

// A SimServer on its own thread, so that a synchronous client on the calling thread can talk
// to it. Engine access goes through Call, which runs on the server's thread.
class SimServerThread {
  public:
    explicit SimServerThread(SimServerOptions options);
    ~SimServerThread();
    bool Start();
    quint16 Port() const { return port_; }
    void Call(const std::function<void(SimServer&)>& fn);

  private:
    SimServerOptions options_;
    std::unique_ptr<QThread> thread_;
    SimServer* server_ = nullptr;
    quint16 port_ = 0;
};

} // namespace kvn
