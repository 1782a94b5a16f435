#pragma once
// Position sharing and plant monitoring of one station, as the window creates them at
// start-up: the position share registered as "Pos Server" with the settings of KVN.INI, and
// the state publisher following the station's changes and its entries starting and ending.
// Lives shorter than the station; its end says goodbye to the broker.
#include <QObject>

#include <memory>

#include "share/PositionShare.h"
#include "share/StatePublisher.h"

namespace kvn {

class Station;

class PlantMonitoring : public QObject {
    Q_OBJECT
  public:
    explicit PlantMonitoring(Station& station, QObject* parent = nullptr);
    // The publisher goes first; the share's end then says goodbye to the broker.
    ~PlantMonitoring() override = default;

    // What the Axis page's display tick publishes through, and the set-up dialog edits.
    PositionShare& Share() { return *share_; }
    StatePublisher& State() { return *state_; }

  private:
    std::unique_ptr<PositionShare> share_;
    std::unique_ptr<StatePublisher> state_;
};

} // namespace kvn
