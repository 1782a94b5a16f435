#pragma once
// Run-list entries from the plant: requests on "<Topic>/jobs/request", answered on
// "<Topic>/jobs/reply". A request is taken only when KVN.INI enables it ("PlantJobs" section)
// and only from the broker user named there, and it goes the way of a bar-code label: a field
// card for its field, then a label naming its program, once per count. So the label's name
// checks, its field choice and its run list apply unchanged.
//
// The sender is read from the MQTT 5 user property "user" of the request. A property is the
// sender's own claim: the broker's access rules must let only that user write the request
// topic (see packaging/mosquitto/korvane.acl); the station's check then refuses, with a
// reply, whatever another client or a misconfigured plant sends.
//
// Request:  {"id": "...", "program": "DOOR", "field": "S", "count": 1, "start": true}
//           id optional (echoed; a repeated id is not added twice), field optional (chosen as
//           for a label without one), count 1 by default, start true by default.
// Reply:    {"id": ..., "result": "accepted"|"refused", "reason"?: "...", "program", "field",
//            "count", "rows": [...], "start": "now"|"asking the operator"|"behind the running
//            entries"|"not asked", "notices"?: [...], "duplicate"?: true}
//           A repeated id of an accepted request gets the first reply again with "duplicate".
#include <QObject>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "share/MqttClient.h"

namespace kvn {

class PositionShare;
class PromptTap;
class Station;

// Section "PlantJobs" of KVN.INI:
//   "Enabled"  1: the station listens for requests; otherwise it does not subscribe at all
//   "User"     the broker user whose requests are taken; empty: every request is refused
//   "Start"    0: accepted entries wait in the run list for the operator's Start; otherwise a
//              request may start the run (in the window only after the operator confirms)
struct JobSettings {
    bool enabled = false;
    std::string user;
    bool start = true;
};
JobSettings ReadJobSettings();

struct JobRequest {
    std::string id;      // as sent; empty when none
    std::string program; // a name in the program directory
    std::string field;   // a field letter; empty: chosen as for a label
    int count = 1;
    bool start = true;
};

// The request in a payload; nullopt and *why when it is not one.
std::optional<JobRequest> ParseJobRequest(const std::string& payload, std::string* why);

// Why the sender's user properties do not name the configured user ("" when they do).
std::string SenderProblem(const std::vector<std::pair<std::string, std::string>>& properties,
                          const std::string& user);

class JobRequests : public QObject {
    Q_OBJECT
  public:
    // Headless: a request that may start starts the run at once. In the window the operator
    // is asked first. Subscribes through the share when the settings enable requests.
    JobRequests(Station& station, PositionShare& share, PromptTap& tap, JobSettings settings,
                bool headless, QObject* parent = nullptr);
    ~JobRequests() override;

    const JobSettings& Settings() const { return settings_; }

  private:
    // Gate between the client's thread and this object: cleared when this object ends.
    struct Gate {
        std::mutex mutex;
        JobRequests* target = nullptr;
    };
    struct Answer {
        std::string id;
        std::string reply; // the JSON sent
    };

    void Arrived(MqttClient::Incoming message);
    void HandleNext();
    // The reply's JSON; *startNow when the run is to be started at the first new row.
    std::string Handle(const MqttClient::Incoming& message, std::string* requestId, bool* startNow);
    void Reply(const std::string& json);
    void Log(const std::string& line);
    void StartRun(int row);

    Station& station_;
    PositionShare& share_;
    PromptTap& tap_;
    JobSettings settings_;
    bool headless_;
    std::shared_ptr<Gate> gate_;
    std::deque<MqttClient::Incoming> queue_;
    bool busy_ = false;
    std::deque<Answer> answered_; // the latest replies by request id, for repeated requests
};

} // namespace kvn
