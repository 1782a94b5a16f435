#pragma once
// The streaming of a run: every second it prepares the controller's rotary buffer, loads
// the compiled program of each run-list entry in turn, queues its parameters, feeds its lines
// in batches and learns from M953 when the entry is done. Each entry is a job: announced when
// it starts and ends, followed by its progress and written to the job history.
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "history/JobHistory.h"
#include "history/JobRecord.h"
#include "station/JobTracker.h"
#include "station/RunWatchdog.h"

namespace kvn {

class SetupControl;
class RunButtons;
class RunListControl;
class StationDoors;
class TravelQuestions;

// The streaming variables (read-only for the window; the tests look at them).
struct StreamState {
    int StartRow = 0;
    int LoadRow = 0;
    int LoadedRow = 0;
    bool LoadRequest = false;
    bool Streaming = false;
    int LineIndex = 0;
    int CurrentField = 0;
    int NextField = 0;
    bool SingleField = false;
    bool ReStart = false;
    bool WaitingForCompiled = false; // a load waits for its compiled file (retried each tick)
    std::vector<std::string> CompiledLines; // entry 0 unused
    // What must still go into the rotary buffer, in order, before anything else: the
    // per-program parameters, the commands of program lines and the tail. A command leaves
    // the queue only once the controller has taken it.
    struct RotItem {
        std::string command;
        int line = 0; // index in CompiledLines it belongs to; 0 for the parameters
    };
    std::deque<RotItem> RotaryQueue;
    bool LinkHeld = false;  // the link failed during the run: nothing goes out until it is back
    bool ResetM953 = false; // "M953=0" is still owed after M953 read 1
    bool RotOpen = false;   // the controller took "close open rot" and no "close" since
};

class RunStreaming : public QObject {
    Q_OBJECT
  public:
    // Reads the run controls' state from `buttons` and sets the enabled state of Start and
    // Stop there; a run that cannot go on is reported (stopRequested).
    RunStreaming(StationDoors& doors, RunButtons& buttons, TravelQuestions& travel,
                 RunListControl& list, const SetupControl& setup, QObject* parent = nullptr);

    // The streaming timer's tick (1000 ms, from Start to Stop).
    void StreamTick();
    bool TimerActive() const { return streamTimer_.isActive(); }
    void SetTimerEnabled(bool on);

    const StreamState& State() const { return stream_; }
    // Start: the entries to run and where to begin.
    void SetSingleField(bool on) { stream_.SingleField = on; }
    void SetStartRow(int row) { stream_.StartRow = row; }
    void ResetPassedOver() { rowsPassedOver_ = 0; }
    // The machine asked for the run to start again from the entry it was on.
    void RestartRequested() { stream_.ReStart = true; }
    // The streaming's part of Stop: nothing more goes out, the open job ends.
    void Halt();
    // The controller was reset: a run it held is gone with it.
    void ControllerWasReset();

    // What the run waits for as the streaming sees it (None while its timer is off), and a
    // count that grows whenever the streaming moves (for the run-state watchdog).
    RunWait Wait() const;
    std::uint64_t Moves() const { return moves_; }
    // Start begins a run: the rows named as skipped are named again.
    void ResetSkipNotices() { skipNamed_.clear(); }

    // A restart after a broken tool: the entry of `row`, when it loads next, sends the lines
    // of its start-up and then its lines from compiled line `line` on (RestartLines). Once:
    // the entry's later rounds run whole. 0 clears it. `text`: the line as the operator chose
    // it; a compiled file that no longer holds it there (the program was compiled anew) stops
    // the run before anything of the entry goes out.
    void ResumeAt(int row, int line, std::string text = {}) {
        resumeRow_ = row;
        resumeLine_ = line;
        resumeText_ = std::move(text);
    }
    int ResumeLine() const { return resumeLine_; }
    // The feed-rate override the run's controller now runs at (per cent).
    void SetFeedOverride(int percent) { jobs_.SetFeedOverride(percent); }

    // The running entry: compiled line, per cent done, elapsed and remaining time.
    ProgressFigures Progress() const { return jobs_.Progress(); }
    // "JobHistory.csv" in the home directory: every entry run.
    JobHistory History() const;
    // Start-up: the entries a crash or a power cut left open end as interrupted, recorded
    // and announced as any other end.
    void CloseJobsLeftOpen();

  signals:
    void changed();
    // The run cannot go on (the link lost for good, nothing left to load): the run controls
    // stop it. The streaming has stopped its own part by then.
    void stopRequested();
    // A run-list entry began streaming / ended (finished, stopped, interrupted, error).
    void jobStarted(const kvn::JobRecord& job);
    void jobEnded(const kvn::JobRecord& job);

  private:
    enum class LoadOutcome { Done, Waiting, GaveUp };
    LoadOutcome LoadStep();
    void StreamStep();
    // Streaming through a lost link: the queue goes out only as far as the controller takes
    // it; a run held for the link resumes or ends as interrupted when the link is back.
    bool FlushRot();
    bool OpenRot();
    void CloseRot();
    void HoldForLink(const std::string& during);
    bool ResumeAfterLinkLoss();
    void InterruptRun(const std::string& why, JobEnd how = JobEnd::Interrupted);
    std::string RunPosition() const;
    std::string LoadedProgramName() const; // "entry R (PROG), line N"
    void MarkRow(int row);
    // A row the load step could not load: a row that names a program is named in the
    // compilation log with the reason, once per run. After a whole round of the list without
    // a load the run stops (true).
    bool RowPassedOver(int row, const std::string& why);
    // The entry whose compiled file a load waits for cannot run after all (its program was
    // deleted, it does not compile, the operator refused its travel): the row is passed over.
    LoadOutcome SkipLoadingEntry(const std::string& why);
    // Nobody else is going to write the compiled file a load waits for: compile it here.
    LoadOutcome CompileForLoad();
    // The link alarms of this entry leave the compile log once the link is back.
    void WithdrawLinkAlarms();
    bool TryLoadCompiled();                    // false while the compiled file is not current
    std::vector<double> EntryEstimate() const; // cumulative seconds per compiled line
    void RecordJob(const JobRecord& job);
    void RecordJobStart(const JobRecord& job);

    StationDoors& doors_;
    RunButtons& buttons_;
    TravelQuestions& travel_;
    RunListControl& list_;
    const SetupControl& setup_;
    QTimer streamTimer_;
    StreamState stream_;
    JobTracker jobs_;
    JobEnd stopAs_ = JobEnd::Stopped; // how the next Halt ends the open job
    std::string stopDetail_;
    std::string loadingSource_;  // the entry whose compiled file a load waits for
    int rowsPassedOver_ = 0;     // rows tried since the last load
    bool compilingHere_ = false; // a load compiles its entry inside the tick
    std::uint64_t moves_ = 0;
    int lastPending_ = -1;
    void PendingSeen(int lines);
    std::vector<std::pair<int, std::string>> skipNamed_; // rows named as skipped, and why
    std::vector<std::string> linkAlarms_;                // raised for the lost and returned link
    int resumeRow_ = 0, resumeLine_ = 0;                 // a restart waiting for its entry to load
    std::string resumeText_;
    int resumedAt_ = 0; // the loaded entry's motion begins at this line
};

} // namespace kvn
