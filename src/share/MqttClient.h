#pragma once
// A connection to an MQTT broker that never holds its caller. A thread of its own connects,
// serves the socket and reconnects after a failure or a lost broker (waits of 0.5, 1, 2, 4
// and then 5 s at most); publishing only hands a message to that thread. No Qt here.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct mosquitto;

namespace kvn {

class MqttClient {
  public:
    struct Options {
        std::string host;
        int port = 1883;
        std::string clientId;
        std::string username;        // empty: none
        std::string password;        // used only with a user name
        std::string caFile;          // given: TLS
        std::string willTopic;       // given: the broker publishes willPayload (retained) there
        std::string willPayload;     // when the connection dies without a goodbye
        std::string farewellPayload; // published retained on willTopic when the client closes
        int keepaliveSec = 10;
        // MQTT 5 rather than 3.1.1: needed to read the user properties of what arrives.
        bool mqtt5 = false;
    };

    // A message the broker delivered on a subscription, with its MQTT 5 user properties
    // (name, value) in the order they came.
    struct Incoming {
        std::string topic, payload;
        std::vector<std::pair<std::string, std::string>> userProperties;
        bool retained = false;
    };
    // Called on the client's own thread: hand the message over, never block.
    using MessageHandler = std::function<void(Incoming)>;

    explicit MqttClient(Options options);
    // Publishes the farewell when connected, disconnects and ends the thread.
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    bool Connected() const { return connected_.load(std::memory_order_acquire); }
    // Successful connections so far.
    int Connections() const { return connections_.load(); }
    // For the operator: "connected to host:port", "connecting to ...", the last failure.
    std::string Status() const;

    // QoS 0; dropped while not connected. False when not handed over.
    bool Publish(const std::string& topic, const std::string& payload, bool retain);
    // Retained, QoS 0; the latest payload per topic is published again after each
    // (re)connection, so that a restarted broker learns the present value.
    void PublishLatest(const std::string& topic, const std::string& payload);
    // QoS 1, not retained; kept while the broker is away (the oldest go beyond 200) and
    // published once it is back.
    void PublishQueued(const std::string& topic, const std::string& payload);

    // Subscribes at QoS 1 after every accepted connection (the session is clean, so each
    // connection asks again); what arrives goes to the handler. Set both before the broker
    // could deliver anything that matters: messages arriving without a handler are dropped.
    void Subscribe(const std::string& filter);
    void SetMessageHandler(MessageHandler handler);

  private:
    struct Pending {
        std::string topic, payload;
    };
    void Run();
    bool Attempt();
    void OnConnect(int rc);
    void OnMessage(Incoming message);
    void SetStatus(std::string status);
    int Send(const std::string& topic, const std::string& payload, int qos, bool retain);

    Options options_;
    mosquitto* mosq_ = nullptr;
    std::thread thread_;
    std::atomic<bool> connected_{false};
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::mutex wakeMutex_;
    std::condition_variable wake_;

    // Held while handing messages to the library and while replaying them after a
    // connection, so that a replay never overtakes a newer value.
    mutable std::mutex dataMutex_;
    std::map<std::string, std::string> latest_;
    std::deque<Pending> queued_;
    std::string status_;
    std::vector<std::string> filters_;
    MessageHandler handler_;
    bool acked_ = false; // the broker accepted the present connection
};

} // namespace kvn
