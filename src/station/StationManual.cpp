// Manual control as a part of the station: the station hosts it and owns it; Start and Stop
// stop its jogs and release its open-loop motors.
#include "compiler/CompilerSession.h"
#include "controller/ControllerLink.h"
#include "manual/ManualControl.h"
#include "manual/PositionPublisher.h"
#include "station/Station.h"

namespace kvn {

void Station::InitManual() {
    noPublisher_ = std::make_unique<NoPositionPublisher>();
    manual_ = std::make_unique<ManualControl>(static_cast<ManualHost&>(*this), *noPublisher_);
    connect(this, &Station::jogStopRequested, manual_.get(), &ManualControl::JogStop);
    connect(this, &Station::releaseFreeAxesRequested, manual_.get(), &ManualControl::ClearFree);
}

// The axis display asks every 50 ms: a controller that does not answer must not hold the
// window for the long time-out.
std::string Station::ManualControlChar(int code) {
    if (commandLog_) commandLog_(std::string("^") + static_cast<char>('@' + code));
    return link_.SendControlChar(code, CallWait::Short);
}

const FieldOffsets& Station::ManualOffsets() const {
    return compiler_->Machine().offsets;
}

Rgb Station::ManualPlotColour() const {
    return poll_->PlotColour();
}

} // namespace kvn
