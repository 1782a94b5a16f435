#pragma once
// Faults that the virtual controller's front ends can be told to show, so that the station's
// handling of a broken, slow or garbling controller can be tried without one.
//   "drop=N"     close the connection when command N+1 arrives (N commands are answered)
//   "delay=MS"   answer every command MS milliseconds late
//   "garbage"    answer every command with junk that never completes a reply
//   "refuse"     refuse every connection
// Items are separated by commas, e.g. "drop=5,delay=300".
#include <optional>
#include <string>
#include <string_view>

namespace kvn::sim {

struct FaultPlan {
    int dropAfter = 0; // 0: never
    int delayMs = 0;
    bool garbage = false;
    bool refuse = false;

    bool Any() const { return dropAfter > 0 || delayMs > 0 || garbage || refuse; }
};

std::optional<FaultPlan> ParseFaultPlan(std::string_view text);

// What to do with the next command received on one connection.
struct FaultAction {
    bool drop = false;
    int delayMs = 0;
    bool garbage = false;
};

class FaultState {
  public:
    explicit FaultState(FaultPlan faults = {}) : plan_(faults) {}
    const FaultPlan& Plan() const { return plan_; }
    void SetPlan(const FaultPlan& faults) { plan_ = faults; }
    void NewConnection() { count_ = 0; }
    FaultAction Next();

  private:
    FaultPlan plan_;
    int count_ = 0;
};

// Junk bytes in place of a reply: printable text without the acknowledge, bell or carriage
// return, so that a reader never sees the reply end.
std::string GarbageReply(std::size_t length = 24);

} // namespace kvn::sim
