/*
 * Builds one station's position share and state publisher from the stored settings. The share is
 * registered first, which connects when a broker is configured. The publisher then reads
 * PlantStateOf(station) whenever station, run-list or streaming signals fire. A topic the share
 * refuses is written to the station log as a warning, but only when publishing is enabled.
 */
#include "share/PlantMonitoring.h"

#include "share/StationPlantState.h"
#include "station/Station.h"

namespace kvn {

PlantMonitoring::PlantMonitoring(Station& station, QObject* parent)
    : QObject(parent), share_(std::make_unique<PositionShare>(ReadShareSettings())) {
    share_->Register("Pos Server");
    // The warning appears only when a broker is set, since without one nothing would be published
    // anyway.
    if (const std::string bad = TopicProblem(share_->Settings().topic);
        !bad.empty() && share_->Settings().Enabled()) {
        station.Log().Write("RED");
        station.Log().Write("Plant monitoring: " + bad +
                            " Nothing is published; set another "
                            "topic on the System tab (\"Plant Monitoring\").");
    }
    state_ =
        std::make_unique<StatePublisher>(*share_, [&station] { return PlantStateOf(station); });
    StatePublisher* s = state_.get();
    connect(&station, &Station::changed, s, &StatePublisher::Update);
    connect(&station, &Station::messagesChanged, s, &StatePublisher::Update);
    connect(&station.List(), &RunListControl::runListChanged, s, &StatePublisher::Update);
    connect(&station.Streaming(), &RunStreaming::jobStarted, s, &StatePublisher::JobStarted);
    connect(&station.Streaming(), &RunStreaming::jobEnded, s, &StatePublisher::JobEnded);
    // Publishes the present state once at start-up rather than waiting for the first change.
    s->Update();
}

} // namespace kvn
