#pragma once
// Pauses the message poll for the life of the object (around every message box and long
// exchange) and lets it run again afterwards if it was running.
namespace kvn {

class Station;
class StationDoors;

class PollPause {
  public:
    explicit PollPause(StationDoors& doors);
    explicit PollPause(Station& station);
    ~PollPause();
    PollPause(const PollPause&) = delete;
    PollPause& operator=(const PollPause&) = delete;

  private:
    StationDoors& doors_;
};

} // namespace kvn
