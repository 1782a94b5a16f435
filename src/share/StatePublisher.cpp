#include "share/StatePublisher.h"

#include <QDateTime>

#include "share/MqttClient.h"
#include "share/PositionShare.h"

namespace kvn {

StatePublisher::StatePublisher(PositionShare& share, std::function<PlantState()> sample,
                               QObject* parent)
    : QObject(parent), share_(share), sample_(std::move(sample)) {
    holdOff_.setSingleShot(true);
    connect(&holdOff_, &QTimer::timeout, this, &StatePublisher::Update);
    sampler_.setInterval(1000);
    connect(&sampler_, &QTimer::timeout, this, &StatePublisher::Update);
    sampler_.start();
}

void StatePublisher::Update() {
    MqttClient* client = share_.Client();
    if (!client) return;
    // A new connection object (new settings) has never heard the state.
    if (client != lastClient_) {
        lastClient_ = client;
        last_.reset();
    }
    if (holdOff_.isActive()) return; // the state of the end of this second goes out then
    PlantState now = sample_();
    if (last_ && *last_ == now) return;
    const qint64 since = sincePublish_.isValid() ? sincePublish_.elapsed() : minIntervalMs_;
    if (since < minIntervalMs_) {
        holdOff_.start(static_cast<int>(minIntervalMs_ - since));
        return;
    }
    last_ = std::move(now);
    sincePublish_.start();
    client->PublishLatest(share_.Topic() + "/state",
                          StateJson(*last_, QDateTime::currentSecsSinceEpoch()).toStdString());
}

void StatePublisher::JobStarted(const JobRecord& job) {
    if (MqttClient* client = share_.Client())
        client->PublishQueued(share_.Topic() + "/jobs", JobEventJson(job, true).toStdString());
    Update();
}

void StatePublisher::JobEnded(const JobRecord& job) {
    if (MqttClient* client = share_.Client())
        client->PublishQueued(share_.Topic() + "/jobs", JobEventJson(job, false).toStdString());
    Update();
}

} // namespace kvn
