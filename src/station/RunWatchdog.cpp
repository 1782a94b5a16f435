/*
 * Turns a run's wait into the operator's words and decides, on each check, whether the run has
 * stalled long enough to report. Check keeps the last snapshot's move count, wait and row. Any
 * change to them restarts the quiet clock and clears the report, so a stall is timed from the last
 * change and returned once for each unchanged state.
 */
#include "station/RunWatchdog.h"

#include "util/Numbers.h"

namespace kvn {

std::string RunWaitText(RunWait wait) {
    switch (wait) {
    case RunWait::None:
        return "no run";
    case RunWait::Homing:
        return "waiting for homing";
    case RunWait::Compiling:
        return "compiling";
    case RunWait::CompiledFile:
        return "waiting for its compiled file";
    case RunWait::Sending:
        return "sending";
    case RunWait::ControllerProgress:
        return "waiting for the controller's progress";
    case RunWait::Link:
        return "waiting for the link to the controller";
    case RunWait::Operator:
        return "waiting for the operator";
    case RunWait::Nothing:
        return "waiting for nothing";
    }
    return {};
}

std::optional<std::string> RunWatchdog::Check(const RunSnapshot& s, double nowSec) {
    if (s.wait == RunWait::None) {
        seen_ = false;
        reported_ = false;
        dead_ = false;
        waiting_.clear();
        return std::nullopt;
    }
    // Any difference in moves, wait or row counts as movement. For example, moves going from 7 to
    // 8 at 12.0 s sets since_ to 12.0, so with the default quiet time of 5 s no report comes
    // before 17.0 s.
    if (!seen_ || s.moves != moves_ || s.wait != wait_ || s.row != row_) {
        seen_ = true;
        moves_ = s.moves;
        wait_ = s.wait;
        row_ = s.row;
        since_ = nowSec;
        reported_ = false;
        dead_ = false;
        waiting_.clear();
        return std::nullopt;
    }
    if (nowSec - since_ < quietSec_) return std::nullopt;
    // The strip follows the wait while it lasts; the log hears of it once.
    std::string entry = "The run";
    if (s.row > 0) {
        entry += " at entry" + NumText(double(s.row));
        if (!s.program.empty()) entry += " (" + s.program + ")";
    }
    dead_ = s.wait == RunWait::Nothing;
    waiting_ = entry + ": " + RunWaitText(s.wait) + " for" +
               NumText(double(static_cast<long>(nowSec - since_))) + " s";
    if (dead_) waiting_ += "; the run is stopped";
    if (reported_) return std::nullopt;
    reported_ = true;
    return waiting_;
}

} // namespace kvn
