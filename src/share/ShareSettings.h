#pragma once
// The settings of position sharing and plant monitoring, section "PositionShare" of KVN.INI.
//   "Broker"       host or host:port of the MQTT broker; empty or missing: publishing is off
//   "Topic"        prefix of every topic; default "korvane/" and the host name
//   "Username"     user name at the broker; empty: none
//   "PasswordFile" file holding the password (its first line), so that no secret sits in
//                  KVN.INI; the password is never logged or shown
//   "CAFile"       CA certificate file (PEM); given: the connection uses TLS
//   "Keepalive"    seconds between the client's signs of life; the broker publishes the
//                  last will about 1.5 times this long after the station went silent
//                  (5 to 65535; missing or not such a number: 10)
#include <optional>
#include <string>

namespace kvn {

inline constexpr int kMqttPort = 1883;
inline constexpr int kMqttTlsPort = 8883;
inline constexpr int kDefaultKeepaliveSec = 10;

struct ShareSettings {
    std::string broker; // as written: host or host:port
    std::string topic;  // as written; empty: the default
    std::string username;
    std::string passwordFile;
    std::string caFile;
    int keepaliveSec = kDefaultKeepaliveSec; // read from KVN.INI, never written back

    bool Enabled() const;
};

struct BrokerAddress {
    std::string host;
    int port = kMqttPort;
};

// "host", "host:port" or "[v6]:port"; nullopt for an empty host or a bad port.
std::optional<BrokerAddress> ParseBroker(const std::string& text, int defaultPort);

// "korvane/" and the host name.
std::string DefaultTopic();
// The prefix in use: the setting without blanks and closing slashes, or the default.
std::string TopicPrefix(const ShareSettings& settings);
// Why the "Topic" setting cannot name the topics published under it (a wildcard "+" or "#",
// a character MQTT does not allow in a topic, a "$" topic the broker keeps to itself);
// empty when it can. The text names the setting and the fault for the operator.
std::string TopicProblem(const std::string& topic);

// The "Keepalive" setting's value: a whole number of seconds from 5 (the least the client
// library accepts) to 65535 (the most MQTT can carry); anything else gives the default.
int KeepaliveOf(const std::string& text);

ShareSettings ReadShareSettings();
void WriteShareSettings(const ShareSettings& settings);

// The first line of the password file without its line end; nullopt when it cannot be read.
std::optional<std::string> ReadPasswordFile(const std::string& path);

} // namespace kvn
