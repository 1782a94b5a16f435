#include "controller/VirtualTransport.h"

#include <chrono>
#include <thread>

namespace kvn {

OpenState VirtualTransport::OpenStep(int waitMs, int /*attemptMs*/) {
    if (open_) return OpenState::Open;
    const sim::FaultPlan& plan = faults_.Plan();
    if (plan.refuse) return OpenState::Failed;
    // The probe: a garbling controller never answers it, a slow one only within the wait.
    if (plan.garbage || plan.delayMs > waitMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        return OpenState::Pending;
    }
    if (plan.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(plan.delayMs));
    faults_.NewConnection();
    pacer_.Sync(engine_);
    open_ = true;
    return OpenState::Open;
}

template <typename Fn>
Exchange VirtualTransport::Answer(std::string_view what, Fn&& answer, int timeoutMs) {
    if (!open_) return {{}, LinkFailure::NotConnected, false};
    sim::FaultAction act = faults_.Next();
    if (act.drop) {
        open_ = false; // dropped on arrival: the command was not taken
        return {{}, LinkFailure::ConnectionLost, false};
    }
    pacer_.Sync(engine_);
    if (receiver_) receiver_(std::string(what));
    std::string raw = answer();
    // A garbled reply never ends, so the caller waits out its time-out as on a real link.
    int wait = act.garbage ? timeoutMs : act.delayMs;
    if (wait >= timeoutMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return {act.garbage ? sim::GarbageReply() : std::string(), LinkFailure::Timeout};
    }
    if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    return {std::move(raw), LinkFailure::None};
}

Exchange VirtualTransport::Request(std::string_view line, int timeoutMs) {
    return Answer(
        line, [&] { return engine_.Command(line); }, timeoutMs);
}

Exchange VirtualTransport::Control(int code, int timeoutMs) {
    const char name[] = {'^', static_cast<char>('@' + code), 0};
    return Answer(
        name, [&] { return engine_.ControlChar(code); }, timeoutMs);
}

} // namespace kvn
