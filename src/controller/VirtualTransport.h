#pragma once
// The virtual controller in process. Its clock follows the host's clock times a speed factor
// (0: tests step it themselves); faults make it drop, stall or garble like a real link.
#include "controller/LinkTransport.h"
#include "sim/FaultPlan.h"
#include "sim/SimPacer.h"
#include "sim/VirtualController.h"

#include <functional>
#include <string>

namespace kvn {

class VirtualTransport : public LinkTransport {
  public:
    explicit VirtualTransport(double speed = 1.0) : pacer_(speed) {}

    OpenState OpenStep(int waitMs, int attemptMs) override;
    bool IsOpen() const override { return open_; }
    void Close() override { open_ = false; }
    Exchange Request(std::string_view line, int timeoutMs) override;
    Exchange Control(int code, int timeoutMs) override;
    std::string Describe() const override { return "virtual controller"; }

    sim::VirtualController& Engine() { return engine_; }
    sim::SimPacer& Pacer() { return pacer_; }
    void SetFaults(const sim::FaultPlan& faults) { faults_.SetPlan(faults); }
    // Sees every command that reaches the controller (not those a fault dropped), control
    // characters as "^A" .. "^Z".
    void SetReceiver(std::function<void(const std::string&)> receiver) {
        receiver_ = std::move(receiver);
    }

  private:
    template <typename Fn> Exchange Answer(std::string_view what, Fn&& answer, int timeoutMs);

    sim::VirtualController engine_;
    sim::SimPacer pacer_;
    sim::FaultState faults_;
    bool open_ = false;
    std::function<void(const std::string&)> receiver_;
};

} // namespace kvn
