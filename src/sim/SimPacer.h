#pragma once
// Drives the virtual controller's clock from the host's clock: each Sync advances the engine
// by the real time elapsed since the last Sync times the speed factor. A speed of 0 leaves the
// clock alone, so tests step it themselves with VirtualController::Advance.
#include <chrono>

namespace kvn::sim {

class VirtualController;

class SimPacer {
  public:
    explicit SimPacer(double speed = 1.0) : speed_(speed), last_(Clock::now()) {}
    double Speed() const { return speed_; }
    void SetSpeed(double speed);
    void Sync(VirtualController& engine);

  private:
    using Clock = std::chrono::steady_clock;
    double speed_;
    Clock::time_point last_;
};

} // namespace kvn::sim
