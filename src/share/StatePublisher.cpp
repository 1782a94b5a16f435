/*
 * Publishes the plant state and the job events through whatever MQTT client the PositionShare
 * holds at the moment. Update runs from a one-second sampler, from callers and from the hold-off
 * timer. It compares a fresh sample with the last state sent and publishes at most once per
 * minIntervalMs_. A change that comes inside that interval is left to the hold-off timer, which
 * samples again when the interval ends. Job events are queued with ids built from idBase_ and a
 * running count, and then Update runs so that the state follows the event.
 */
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
    // The start time in base 36 keeps the ids short, and PublishJob appends "-1", "-2" and so on
    // to it.
    idBase_ = QString::number(QDateTime::currentMSecsSinceEpoch(), 36).toStdString();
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
    // With nothing published yet, the full interval counts as already passed, so the first change
    // goes out at once. For example, 400 ms after a publish with the 1000 ms minimum, the hold-off
    // is started for 600 ms.
    const qint64 since = sincePublish_.isValid() ? sincePublish_.elapsed() : minIntervalMs_;
    if (since < minIntervalMs_) {
        holdOff_.start(static_cast<int>(minIntervalMs_ - since));
        return;
    }
    last_ = std::move(now);
    sincePublish_.start();
    client->PublishLatest(
        share_.Topic() + "/state",
        StateJson(*last_, QDateTime::currentSecsSinceEpoch(), QDateTime::currentMSecsSinceEpoch())
            .toStdString());
}

void StatePublisher::PublishJob(const JobRecord& job, bool started) {
    // An end without its start (publishing began mid-job) still gets an id of its own.
    if (started || job.row != jobRow_ || jobId_.empty()) {
        jobId_ = idBase_ + "-" + std::to_string(++jobCount_);
        jobRow_ = job.row;
    }
    const std::string id = jobId_;
    // Clearing the id after an end makes the next event take a fresh id, even an end on the same
    // row.
    if (!started) jobId_.clear();
    if (MqttClient* client = share_.Client())
        client->PublishQueued(
            share_.Topic() + "/jobs",
            JobEventJson(job, started, id, QDateTime::currentMSecsSinceEpoch()).toStdString());
    emit jobEventPublished(QString::fromStdString(id), started, job);
    Update();
}

void StatePublisher::JobStarted(const JobRecord& job) {
    PublishJob(job, true);
}

void StatePublisher::JobEnded(const JobRecord& job) {
    PublishJob(job, false);
}

} // namespace kvn
