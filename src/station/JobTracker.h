#pragma once
// The entry the streaming runs, as a job: its record (announced when it starts and when it
// ends, however it ends) and its progress. The streaming tells it what happens; the station
// turns the announcements into its jobStarted/jobEnded signals.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/JobRecord.h"
#include "station/RunProgress.h"

namespace kvn {

class JobTracker {
  public:
    using SteadyClock = std::function<double()>;     // seconds, never going back
    using WallClock = std::function<std::int64_t()>; // seconds since the epoch
    using Announce = std::function<void(const JobRecord&)>;

    JobTracker();
    void SetClocks(SteadyClock steady, WallClock wall);
    void OnStarted(Announce a) { started_ = std::move(a); }
    void OnEnded(Announce a) { ended_ = std::move(a); }

    // An entry's compiled lines are loaded and go out from now on. A job still open ends
    // first (as interrupted: the entry did not finish). The panel sizes come from the
    // program's header. resumedAt: the compiled line a restart of the entry begins at (0 for
    // the whole entry); the record's detail says so from its start on.
    void EntryLoaded(int row, const std::string& program, const std::string& source, int field,
                     const std::vector<std::string>& compiledLines, std::vector<double> estimate,
                     int resumedAt = 0);
    // The controller took one buffer line of compiled line `line` (see RunProgress::Taken).
    void Taken(int line);
    // "pr" answered: lines still held by the rotary buffer.
    void Pending(int lines);
    // The controller reported the program done: the job finished.
    void ProgramDone();
    // The run ended (Stop, an interruption or an error) or the entry is run again: an open
    // job ends with the line reached and the detail; the progress is cleared unless keep.
    void EndJob(JobEnd how, const std::string& detail, bool keepProgress = false);

    // The controller's feed-rate override changed (per cent).
    void SetFeedOverride(int percent) { progress_.SetFeedOverride(percent, steady_()); }

    bool JobOpen() const { return job_.has_value(); }
    ProgressFigures Progress() const { return progress_.Figures(steady_()); }

  private:
    SteadyClock steady_;
    WallClock wall_;
    Announce started_, ended_;
    std::optional<JobRecord> job_;
    RunProgress progress_;
    std::string resumeNote_; // "resumed at line N" of a restarted entry
};

// The history's note of a restart at compiled line `line`: "resumed at line N".
std::string ResumeNote(int line);

// Compiled lines of a loaded program: the elements before its end mark ([0] unused).
int CompiledLineCount(const std::vector<std::string>& compiledLines);

} // namespace kvn
