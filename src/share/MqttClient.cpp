/*
 * Runs one libmosquitto client on a thread of its own that connects, serves the socket and
 * reconnects with growing waits. Callers only hand it work under dataMutex_. While the broker has
 * not accepted a connection, PublishLatest and PublishQueued keep their messages in latest_ and
 * queued_, and Subscribe keeps its filters in filters_. OnConnect replays all of these, under that
 * same lock, each time a connection is accepted. Two flags track the connection: acked_ is guarded
 * by the mutex, while connected_ is atomic and lets Publish skip the lock. The destructor sets
 * stop_, wakes Run and joins the thread before destroying the handle, because only that thread
 * drives the library's loop.
 */
#include "share/MqttClient.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <chrono>
#include <cstdlib>
#include <mutex>

namespace kvn {

namespace {

// Cap on queued_: once it holds 200, PublishQueued drops the oldest before appending, so the size
// stays at 200.
constexpr std::size_t kMaxQueued = 200;
// Used by Attempt only until the broker accepts; after that, a connection lasts as long as the
// loop succeeds.
constexpr auto kConnectTimeout = std::chrono::seconds(5);
// Run doubles the wait after each failed attempt and clamps it: 500, 1000, 2000, 4000, then
// min(8000, 5000) = 5000 ms.
constexpr int kFirstWaitMs = 500;
constexpr int kMaxWaitMs = 5000;

// call_once makes the library initialise once per process, however many clients are constructed
// and from whichever thread.
void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// Used only in status texts, e.g. host "broker" and port 1883 give "broker:1883".
std::string Address(const MqttClient::Options& o) {
    return o.host + ":" + std::to_string(o.port);
}

} // namespace

MqttClient::MqttClient(Options options) : options_(std::move(options)) {
    InitLibrary();
    // An empty client id passes nullptr, which the library accepts only with a clean session (true
    // here) and then generates an id itself. `this` becomes the userdata that every callback below
    // receives as self.
    mosq_ =
        mosquitto_new(options_.clientId.empty() ? nullptr : options_.clientId.c_str(), true, this);
    // On failure no thread is started and only the status reports it.
    if (!mosq_) {
        status_ = "the MQTT client cannot be created";
        return;
    }
    // The library's network work happens on our thread only: publishing from the caller's
    // thread queues the packet and wakes that thread instead of writing to the socket.
    mosquitto_threaded_set(mosq_, true);
    mosquitto_int_option(mosq_, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(mosq_, [](mosquitto*, void* self, int rc) {
        static_cast<MqttClient*>(self)->OnConnect(rc);
    });
    // The protocol version must be set before connecting. Without MQTT 5 the message callback gets
    // no properties, so no user properties are collected.
    if (options_.mqtt5) mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_message_v5_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* m,
                                                const mosquitto_property* props) {
        Incoming in;
        in.topic = m->topic ? m->topic : "";
        if (m->payload && m->payloadlen > 0)
            in.payload.assign(static_cast<const char*>(m->payload),
                              static_cast<size_t>(m->payloadlen));
        in.retained = m->retain;
        const mosquitto_property* p = props;
        bool skipFirst = false;
        char* name = nullptr;
        char* value = nullptr;
        // The first call finds the first user property. Each later call passes the one just found
        // with skipFirst true, so the search moves on to the next one and returns null after the
        // last. The library allocates the name and value strings, so they are freed here once
        // copied.
        while ((p = mosquitto_property_read_string_pair(p, MQTT_PROP_USER_PROPERTY, &name, &value,
                                                        skipFirst))) {
            in.userProperties.emplace_back(name ? name : "", value ? value : "");
            std::free(name);
            std::free(value);
            name = value = nullptr;
            skipFirst = true;
        }
        // Runs inside mosquitto_loop on the client's thread, so the handler must not block that
        // loop.
        static_cast<MqttClient*>(self)->OnMessage(std::move(in));
    });
    // Only connected_ is cleared here; acked_ is cleared by Attempt under dataMutex_ once the loop
    // has ended.
    mosquitto_disconnect_callback_set(mosq_, [](mosquitto*, void* self, int) {
        static_cast<MqttClient*>(self)->connected_.store(false, std::memory_order_release);
    });
    // Set before the first connect so that the CONNECT packet carries it; the will goes out at QoS
    // 1 and retained.
    if (!options_.willTopic.empty())
        mosquitto_will_set(mosq_, options_.willTopic.c_str(),
                           static_cast<int>(options_.willPayload.size()),
                           options_.willPayload.data(), 1, true);
    // An empty password is passed as nullptr, so only the user name is sent.
    if (!options_.username.empty())
        mosquitto_username_pw_set(mosq_, options_.username.c_str(),
                                  options_.password.empty() ? nullptr : options_.password.c_str());
    // Uses only a CA file: the broker's certificate is checked, and no client certificate is
    // offered.
    if (!options_.caFile.empty()) {
        const int rc =
            mosquitto_tls_set(mosq_, options_.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            status_ =
                "the CA file " + options_.caFile + " cannot be used: " + mosquitto_strerror(rc);
            return; // no connection without the TLS the settings ask for
        }
    }
    status_ = "connecting to " + Address(options_);
    // Started last, after every option is on the handle, because Run uses mosq_ at once.
    thread_ = std::thread([this] { Run(); });
}

// stop_ is set under wakeMutex_ so that Run's wait_for cannot test the predicate, miss the store
// and then sleep its full wait. When construction returned early, no thread exists and joinable()
// is false.
MqttClient::~MqttClient() {
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (mosq_) mosquitto_destroy(mosq_);
}

// Returns a copy taken under the lock, because the client thread rewrites status_.
std::string MqttClient::Status() const {
    std::lock_guard<std::mutex> lock(dataMutex_);
    return status_;
}

void MqttClient::SetStatus(std::string status) {
    std::lock_guard<std::mutex> lock(dataMutex_);
    status_ = std::move(status);
}

// Every caller holds dataMutex_. The result is the library's error code, and MOSQ_ERR_SUCCESS only
// means the packet was handed over.
int MqttClient::Send(const std::string& topic, const std::string& payload, int qos, bool retain) {
    return mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                             payload.data(), qos, retain);
}

bool MqttClient::Publish(const std::string& topic, const std::string& payload, bool retain) {
    // acked_ is checked again under the lock because the connection can end between the two tests.
    if (!Connected()) return false; // the display tick's common case while off, without a lock
    std::lock_guard<std::mutex> lock(dataMutex_);
    return acked_ && Send(topic, payload, 0, retain) == MOSQ_ERR_SUCCESS;
}

void MqttClient::PublishLatest(const std::string& topic, const std::string& payload) {
    std::lock_guard<std::mutex> lock(dataMutex_);
    // Stored before anything is sent, so a value given while disconnected is still replayed by
    // OnConnect. The map keeps only the newest payload per topic.
    latest_[topic] = payload;
    if (acked_) Send(topic, payload, 0, true);
}

void MqttClient::PublishQueued(const std::string& topic, const std::string& payload) {
    std::lock_guard<std::mutex> lock(dataMutex_);
    // A message is queued when there is no accepted connection or when the library refuses it;
    // e.g. at 200 queued, a new one pops the front first.
    if (acked_ && Connected() && Send(topic, payload, 1, false) == MOSQ_ERR_SUCCESS) return;
    if (queued_.size() >= kMaxQueued) queued_.pop_front();
    queued_.push_back({topic, payload});
}

void MqttClient::Subscribe(const std::string& filter) {
    std::lock_guard<std::mutex> lock(dataMutex_);
    // Kept for every later connection even when subscribed now; the same filter given twice is
    // stored and subscribed twice.
    filters_.push_back(filter);
    if (acked_) mosquitto_subscribe(mosq_, nullptr, filter.c_str(), 1);
}

void MqttClient::SetMessageHandler(MessageHandler handler) {
    std::lock_guard<std::mutex> lock(dataMutex_);
    handler_ = std::move(handler);
}

// On the client's thread, inside mosquitto_loop.
void MqttClient::OnMessage(Incoming message) {
    MessageHandler handler;
    {
        std::lock_guard<std::mutex> lock(dataMutex_);
        // The handler is copied under the lock and called outside it, so that it may call Publish
        // or Subscribe without deadlocking on the non-recursive mutex.
        handler = handler_;
    }
    if (handler) handler(std::move(message));
}

// On the client's thread, inside mosquitto_loop.
void MqttClient::OnConnect(int rc) {
    std::lock_guard<std::mutex> lock(dataMutex_);
    // A refused CONNACK leaves acked_ false. The broker then closes the connection, the loop
    // fails, and Attempt reports no acceptance, so the wait grows.
    if (rc != 0) {
        status_ = "the broker " + Address(options_) +
                  " refused the connection: " + mosquitto_connack_string(rc);
        return;
    }
    // connections_ counts accepted connections only, reconnections included.
    acked_ = true;
    connected_.store(true, std::memory_order_release);
    connections_.fetch_add(1);
    status_ = "connected to " + Address(options_);
    for (const auto& filter : filters_)
        mosquitto_subscribe(mosq_, nullptr, filter.c_str(), 1);
    for (const auto& [topic, payload] : latest_)
        Send(topic, payload, 0, true);
    // Stops at the first refusal and keeps that message and the rest in their order for the next
    // connection.
    while (!queued_.empty()) {
        if (Send(queued_.front().topic, queued_.front().payload, 1, false) != MOSQ_ERR_SUCCESS)
            break;
        queued_.pop_front();
    }
}

void MqttClient::Run() {
    int waitMs = kFirstWaitMs;
    while (!stop_) {
        const bool served = Attempt();
        // An accepted connection resets the wait to 500 ms however long it lasted; a failure
        // doubles it.
        waitMs = served ? kFirstWaitMs : std::min(waitMs * 2, kMaxWaitMs);
        std::unique_lock<std::mutex> lock(wakeMutex_);
        // Wakes early only when the destructor sets stop_; otherwise the full wait passes before
        // the next attempt.
        wake_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return stop_.load(); });
    }
}

// One connection: connect, serve it until it is lost or the client closes. True when the
// broker accepted it.
bool MqttClient::Attempt() {
    // Name resolution happens here, on this thread; the socket connects without waiting.
    int rc =
        mosquitto_connect_async(mosq_, options_.host.c_str(), options_.port, options_.keepaliveSec);
    // A failure here, e.g. a name that cannot be resolved, counts as not accepted and lengthens
    // the next wait.
    if (rc != MOSQ_ERR_SUCCESS) {
        SetStatus("no connection to " + Address(options_) + ": " + mosquitto_strerror(rc));
        return false;
    }
    const auto began = std::chrono::steady_clock::now();
    bool accepted = false;
    while (!stop_) {
        // The 100 ms timeout bounds how long a stop request can wait before the loop tests stop_
        // again.
        rc = mosquitto_loop(mosq_, 100, 1);
        // Latched, because the disconnect callback clears connected_ before this loop ends.
        if (Connected()) accepted = true;
        if (rc != MOSQ_ERR_SUCCESS) break;
        // Applies only before acceptance: 5 s without a CONNACK abandons the attempt.
        if (!accepted && std::chrono::steady_clock::now() - began > kConnectTimeout) {
            SetStatus("no answer from " + Address(options_));
            break;
        }
    }
    const bool wasConnected = Connected();
    if (stop_ && wasConnected) {
        // A goodbye: the state reads as the farewell, not as the last will.
        {
            std::lock_guard<std::mutex> lock(dataMutex_);
            if (!options_.willTopic.empty())
                Send(options_.willTopic, options_.farewellPayload, 0, true);
        }
        mosquitto_disconnect(mosq_);
        // Up to 20 passes of 50 ms, about 1 s at most, to flush the farewell and the DISCONNECT.
        // It ends early once the loop fails, e.g. when the socket has closed.
        for (int i = 0; i < 20 && mosquitto_loop(mosq_, 50, 1) == MOSQ_ERR_SUCCESS; ++i) {
        }
    }
    {
        // From here on no other thread hands a message to the library until the next
        // connection is accepted: the next attempt re-initialises it.
        std::lock_guard<std::mutex> lock(dataMutex_);
        acked_ = false;
        connected_.store(false, std::memory_order_release);
    }
    // Only an accepted connection reports the loss; failed attempts have already written their own
    // reason.
    if (!stop_ && accepted) SetStatus("connection to " + Address(options_) + " lost; reconnecting");
    return accepted;
}

} // namespace kvn
