/*
 * Advances the controller by the host time since the last Sync or SetSpeed, multiplied by the
 * speed factor.
 */
#include "sim/SimPacer.h"

#include "sim/VirtualController.h"

namespace kvn::sim {

void SimPacer::SetSpeed(double speed) {
    speed_ = speed < 0 ? 0 : speed;
    last_ = Clock::now();
}

void SimPacer::Sync(VirtualController& engine) {
    auto now = Clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
    if (speed_ > 0 && ms > 0) engine.Advance(ms * speed_);
}

} // namespace kvn::sim
