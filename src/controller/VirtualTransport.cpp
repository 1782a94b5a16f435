#include "controller/VirtualTransport.h"

#include <chrono>
#include <thread>

namespace kvn {

bool VirtualTransport::Open(int /*timeoutMs*/) {
    if (faults_.Plan().refuse) return open_ = false;
    if (!open_) faults_.NewConnection();
    pacer_.Sync(engine_);
    return open_ = true;
}

template <typename Fn> Exchange VirtualTransport::Answer(Fn&& answer, int timeoutMs) {
    if (!open_) return {{}, LinkFailure::NotConnected};
    sim::FaultAction act = faults_.Next();
    if (act.drop) {
        open_ = false;
        return {{}, LinkFailure::ConnectionLost};
    }
    pacer_.Sync(engine_);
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
    return Answer([&] { return engine_.Command(line); }, timeoutMs);
}

Exchange VirtualTransport::Control(int code, int timeoutMs) {
    return Answer([&] { return engine_.ControlChar(code); }, timeoutMs);
}

} // namespace kvn
