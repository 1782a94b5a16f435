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
    double lineSinceSec_ = 0; // when line_ was first seen executing
    bool finished_ = false;
    double finishedSec_ = 0;
};

} // namespace kvn
