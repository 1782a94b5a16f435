// Manual control as a part of the station: the station hosts it and owns it. The window
// connects Start's and Stop's requests (jogStopRequested, releaseFreeAxesRequested) to it.
#include "compiler/CompilerSession.h"
#include "controller/ControllerLink.h"
#include "manual/ManualControl.h"
#include "manual/PositionPublisher.h"
#include "station/Station.h"

namespace kvn {

void Station::InitManual() {
    noPublisher_ = std::make_unique<NoPositionPublisher>();
    manual_ = std::make_unique<ManualControl>(static_cast<ManualHost&>(*this), *noPublisher_);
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
