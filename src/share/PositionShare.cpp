/*
 * Owns one MqttClient and rebuilds it from scratch on every Connect. Reconfigure, SetIncoming and
 * Apply all go through Release and then Connect. Connect derives the topics, checks the topic and
 * the broker address, and records why no client was made in problem_. It also gives the client
 * "<topic>/state" as both last will and farewell, each carrying the offline payload. Publish does
 * nothing while there is no client.
 */
#include "share/PositionShare.h"

#include "share/MqttClient.h"

namespace kvn {

PositionShare::PositionShare(ShareSettings settings) : settings_(std::move(settings)) {}

PositionShare::~PositionShare() {
    Release();
}

std::string PositionShare::OfflinePayload() {
    return R"({"station":"offline"})";
}

// The name is ignored; the broker knows the client by its topic prefix alone.
int PositionShare::Register(const std::string& /*name*/) {
    return Connect();
}

int PositionShare::Connect() {
    // Destroying the old client first makes it say goodbye and join its thread before a new one
    // with the same client id starts.
    client_.reset();
    problem_.clear();
    // The topics are derived even when publishing is off, so Topic() still answers.
    topic_ = TopicPrefix(settings_);
    posTopic_ = topic_ + "/pos/";
    if (!settings_.Enabled()) return 0;
    // A topic no broker would pass on publishes nothing, silently: it is never used.
    if (const std::string bad = TopicProblem(settings_.topic); !bad.empty()) {
        problem_ = bad + " Nothing is published.";
        return 0;
    }
    MqttClient::Options o;
    const bool tls = !settings_.caFile.empty();
    // The default port follows TLS: kMqttTlsPort when a CA file is set, kMqttPort otherwise.
    const auto address = ParseBroker(settings_.broker, tls ? kMqttTlsPort : kMqttPort);
    if (!address) {
        problem_ = "the broker \"" + settings_.broker + "\" is not host or host:port";
        return 0;
    }
    o.host = address->host;
    o.port = address->port;
    o.clientId = topic_;
    o.username = settings_.username;
    if (!settings_.passwordFile.empty()) {
        auto password = ReadPasswordFile(settings_.passwordFile);
        // An unreadable password file records a problem but still creates the client and returns
        // 1, so Status shows both.
        if (!password) {
            // Named, never its content; without the password the broker decides.
            problem_ = "the password file " + settings_.passwordFile + " cannot be read";
        } else {
            o.password = std::move(*password);
        }
    }
    o.caFile = settings_.caFile;
    o.willTopic = topic_ + "/state";
    o.willPayload = OfflinePayload();
    o.farewellPayload = OfflinePayload();
    // MQTT 5 is asked for only when there are topics to receive.
    o.mqtt5 = !incoming_.empty();
    client_ = std::make_unique<MqttClient>(std::move(o));
    // The handler goes in before the filters, so nothing they match arrives without it. Subscribe
    // covers both a connection already accepted and later ones.
    if (!incoming_.empty()) {
        client_->SetMessageHandler(handler_);
        for (const auto& suffix : incoming_)
            client_->Subscribe(topic_ + suffix);
    }
    return 1;
}

void PositionShare::SetIncoming(std::vector<std::string> suffixes,
                                MqttClient::MessageHandler handler) {
    incoming_ = std::move(suffixes);
    handler_ = std::move(handler);
    // Without a client the new topics wait for the next Connect; with one, the client is rebuilt
    // at once.
    if (client_) Reconfigure(settings_);
}

void PositionShare::Release() {
    client_.reset();
}

void PositionShare::Reconfigure(const ShareSettings& settings) {
    Release();
    settings_ = settings;
    Connect();
}

void PositionShare::Apply(const ShareSettings& settings) {
    WriteShareSettings(settings);
    Reconfigure(settings);
}

bool PositionShare::ObtainHandles() {
    return client_ && client_->Connected();
}

void PositionShare::Publish(int item, const std::string& text) {
    if (!client_) return;
    // Retained at QoS 0; e.g. item 401 goes to "<topic>/pos/401".
    client_->Publish(posTopic_ + std::to_string(item), text, true);
}

std::string PositionShare::Problem() const {
    return problem_;
}

std::string PositionShare::Status() const {
    if (!settings_.Enabled()) return "off: no broker configured";
    std::string s = client_ ? client_->Status() : std::string("off");
    // A problem is appended to the client's own status, e.g. "connecting to h:1883; the password
    // file … cannot be read".
    if (!problem_.empty()) s += "; " + problem_;
    return s;
}

} // namespace kvn
