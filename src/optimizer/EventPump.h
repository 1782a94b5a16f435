#pragma once
// Lets the station run its pending events while a long optimization works, on a time
// budget: checking the clock is cheap but not free, so it is read only every few units of
// work, and the callback runs once about every 20 ms of work.
#include <chrono>
#include <functional>

namespace kvn {

class EventPump {
  public:
    explicit EventPump(const std::function<void()>& pump,
                       std::chrono::microseconds budget = std::chrono::milliseconds(20))
        : pump_(pump), budget_(budget), last_(Clock::now()) {}

    // One unit of work done (a clique filled, a hole visited, a step of a tour).
    void Tick(unsigned units = 1) {
        if (!pump_) return;
        pending_ += units;
        if (pending_ < kUnitsPerCheck) return;
        pending_ = 0;
        const auto now = Clock::now();
        if (now - last_ >= budget_) {
            pump_();
            last_ = Clock::now();
        }
    }

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr unsigned kUnitsPerCheck = 256;
    const std::function<void()>& pump_;
    std::chrono::microseconds budget_;
    Clock::time_point last_;
    unsigned pending_ = 0;
};

} // namespace kvn
