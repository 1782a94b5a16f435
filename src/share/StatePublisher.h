#pragma once
// Publishes the station's state on "<Topic>/state" when it changes, at most once a second
// (a change inside the second goes out when the second is over, as the state is then), and
// the job events on "<Topic>/jobs", each job's start and end under one id of its own. Works through
// the PositionShare's connection; does nothing while that is off.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

#include "history/JobRecord.h"
#include "share/PlantState.h"

namespace kvn {

class MqttClient;
class PositionShare;

class StatePublisher : public QObject {
    Q_OBJECT
  public:
    // sample: the state as it is now. It is also sampled every second, for what changes
    // without a signal (the compiled line being executed).
    StatePublisher(PositionShare& share, std::function<PlantState()> sample,
                   QObject* parent = nullptr);

    void SetMinIntervalMs(int ms) { minIntervalMs_ = ms; }

  public slots:
    // Something may have changed: publishes now, later in this second, or not at all.
    void Update();
    void JobStarted(const kvn::JobRecord& job);
    void JobEnded(const kvn::JobRecord& job);

  signals:
    // After a job event was handed to the connection, with its id.
    void jobEventPublished(const QString& id, bool started, const kvn::JobRecord& job);

  private:
    void PublishJob(const JobRecord& job, bool started);

    PositionShare& share_;
    std::function<PlantState()> sample_;
    std::optional<PlantState> last_;
    MqttClient* lastClient_ = nullptr;
    QElapsedTimer sincePublish_;
    QTimer holdOff_, sampler_;
    int minIntervalMs_ = 1000;
    // Job ids: this publisher's start time and a count, so that neither a restart nor a
    // second job repeats one.
    std::string idBase_;
    int jobCount_ = 0;
    std::string jobId_; // of the job started last
    int jobRow_ = 0;
};

} // namespace kvn
