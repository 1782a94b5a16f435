#pragma once
// One rule for every run: it moves, or it says what it waits for. The station describes the
// run on every check (what it waits for, the entry, a count that grows whenever the run
// moves); when the count has not grown for a few seconds the watchdog names the entry and
// the wait once, for the compile log and the progress strip. A run that waits for nothing at
// all is to be ended. No Qt and no clock of its own: callers pass the time.
#include <cstdint>
#include <optional>
#include <string>

namespace kvn {

enum class RunWait {
    None,               // no run
    Homing,             // Start waits for the axes to report home
    Compiling,          // Start or the streaming compiles an entry
    CompiledFile,       // a load waits for a compilation that runs elsewhere
    Sending,            // lines go to the controller's buffer
    ControllerProgress, // the controller works through the lines it holds
    Link,               // the link to the controller is lost
    Operator,           // a question is on screen
    Nothing,            // none of these: the run can only be ended
};

// The operator's words for a wait ("waiting for the controller's progress").
std::string RunWaitText(RunWait wait);

struct RunSnapshot {
    RunWait wait = RunWait::None;
    int row = 0; // run-list row of the entry concerned; 0 when none
    std::string program;
    std::uint64_t moves = 0; // grows whenever the run moves
};

class RunWatchdog {
  public:
    explicit RunWatchdog(double quietSec = 5) : quietSec_(quietSec) {}

    // What the run does now. Returns the report of a stall once, when the run has not moved
    // for the quiet time (and again when what it waits for changes).
    std::optional<std::string> Check(const RunSnapshot& s, double nowSec);
    // The stall being reported ("" while the run moves or no run is active), for the strip.
    const std::string& Waiting() const { return waiting_; }
    // The last check found a run that waits for nothing for the quiet time.
    bool Dead() const { return dead_; }

  private:
    double quietSec_;
    bool seen_ = false;
    std::uint64_t moves_ = 0;
    RunWait wait_ = RunWait::None;
    int row_ = 0;
    double since_ = 0; // when the run last moved or its wait changed
    bool reported_ = false;
    bool dead_ = false;
    std::string waiting_;
};

} // namespace kvn
