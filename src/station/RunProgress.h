#pragma once
// How far the running entry is: the compiled line the controller executes, per cent done,
// elapsed and remaining time. Fed by the streaming (what the controller took, and how many
// lines its rotary buffer still holds); no Qt, no clock of its own: callers pass the time.
#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct ProgressFigures {
    bool active = false; // an entry is loaded
    int row = 0;         // run-list row
    std::string program;
    int field = 0;
    int line = 0;       // compiled line executing (0 before the first)
    int lines = 0;      // compiled lines of the entry (without its end mark)
    int done = 0;       // compiled lines completed (all of them once the entry finished)
    double percent = 0; // 0..100
    double elapsedSec = 0;
    std::optional<double> remainingSec; // only with an estimate
    int feedOverride = 100;             // per cent the controller runs the feeds at
    int resumedAt = 0;                  // the line a restart began at; 0 for a whole entry
};

// "m:ss" below an hour, "h:mm:ss" from an hour on; negative times count as 0.
std::string DurationText(double seconds);

class RunProgress {
  public:
    // An entry begins streaming. estimate: the estimated seconds at the end of each compiled
    // line (index = line, [0] = 0); empty when there is none: per cent then counts lines and
    // no remaining time is given.
    void BeginEntry(int row, std::string program, int field, int lines,
                    std::vector<double> estimate, double nowSec);
    // The controller took one buffer line that belongs to compiled line `line` (0: the
    // parameters ahead of the program; past the last line: the tail).
    void Taken(int line);
    // The controller reported how many lines its buffer still holds (the executing one too).
    void Pending(int lines, double nowSec);
    // The controller reported the entry's program done.
    void Finished(double nowSec);
    // The run is over: nothing is shown.
    void End();
    // The feed-rate override changed: time within a line and the remaining time follow it.
    void SetFeedOverride(int percent, double nowSec);
    // The entry was restarted at compiled line `line`: per cent and the remaining time count
    // from there, as if the lines before it were not part of the entry.
    void ResumedAt(int line);

    ProgressFigures Figures(double nowSec) const;

  private:
    int DoneLines() const;
    double EstimateAt(int line) const;
    bool HasEstimate() const;

    bool active_ = false;
    int row_ = 0, field_ = 0, lines_ = 0;
    std::string program_;
    std::vector<double> estimate_;
    double startSec_ = 0;
    std::vector<int> taken_;  // compiled line of each buffer line taken, in order
    int line_ = 0;            // executing line
    double lineSinceSec_ = 0; // when line_ was first seen executing (or the override changed)
    double lineRanSec_ = 0;   // estimated seconds of line_ run before lineSinceSec_
    int override_ = 100;
    int resumedAt_ = 0;
    bool finished_ = false;
    double finishedSec_ = 0;
};

} // namespace kvn
