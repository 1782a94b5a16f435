#pragma once
// The position-sharing server: an MQTT client that publishes the Axis page's three items on
// "<Topic>/pos/401" to "/403" (retained, QoS 0) and carries the station's state and job
// events (see StatePublisher) over the same connection. Registering creates the client when
// a broker is configured; with none, nothing connects and the display tick finds it never
// ready. Nothing here waits for the network.
#include <memory>
#include <string>
#include <vector>

#include "manual/PositionPublisher.h"
#include "share/MqttClient.h"
#include "share/ShareSettings.h"

namespace kvn {

class PositionShare final : public PositionPublisher {
  public:
    explicit PositionShare(ShareSettings settings);
    ~PositionShare() override;

    // Creates the client under the topic prefix (also its client id); returns 1 when a
    // broker is configured, 0 when publishing is off. The name is the caller's label for
    // the server ("Pos Server"); the broker knows the client by the topic prefix alone.
    int Register(const std::string& name);
    // Says goodbye to the broker (the state reads offline) and drops the client.
    void Release();
    // New settings (the set-up dialog): released and registered again.
    void Reconfigure(const ShareSettings& settings);

    // True once the broker accepted the connection; asked by the display tick.
    bool ObtainHandles() override;
    void Publish(int item, const std::string& text) override;

    const ShareSettings& Settings() const { return settings_; }
    const std::string& Topic() const { return topic_; }
    // The connection for the station's state; nullptr while off.
    MqttClient* Client() { return client_.get(); }
    std::string Status() const;
    // Why the settings could not be used as they are; empty when they could.
    std::string Problem() const;

    // The set-up dialog's OK: the settings go to KVN.INI (the password stays in its file) and
    // take effect at once.
    void Apply(const ShareSettings& settings);

    // Topics under the prefix ("/jobs/request") that every connection from now on subscribes
    // to (over MQTT 5, for the senders' user properties), and where what arrives goes (on
    // the client's thread). A connection already made is made again.
    void SetIncoming(std::vector<std::string> suffixes, MqttClient::MessageHandler handler);

    // The payload of "<Topic>/state" that means the station is gone.
    static std::string OfflinePayload();

  private:
    int Connect();

    ShareSettings settings_;
    std::string topic_;
    std::string posTopic_; // "<Topic>/pos/"
    std::string problem_;  // why no client was created
    std::vector<std::string> incoming_;
    MqttClient::MessageHandler handler_;
    std::unique_ptr<MqttClient> client_;
};

} // namespace kvn
