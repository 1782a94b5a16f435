#pragma once
// The cycle-time estimate of a compiled file: every move of its toolpath timed the way the
// controller runs it. Each move starts and ends at rest on a trapezoidal profile;
// positioning runs each axis at its positioning velocity, feed moves at the program's feed
// with no axis beyond its velocity and acceleration, arcs also no faster than their radius
// allows; drilling strokes go down at the feed and up at positioning speed; horizontal
// strokes run the head clearance plus their depth at the horizontal drilling velocity;
// selecting other spindles takes the tool change time.
#include <string>
#include <vector>

#include "machine/MachineSetup.h"
#include "toolpath/Toolpath.h"

namespace kvn {

struct MotionSettings {
    // mm/s: the limits' positioning velocity as the controller gets it (value x resolution
    // x 1/60 counts per ms, so the grid's value is in metres per minute).
    double positioning[3] = {1000, 1000, 1000};
    double acceleration[3] = {2000, 2000, 2000}; // mm/s², "MachineData"/"AccelerationX" ...
    double toolChangeSeconds = 1.5;              // "MachineData"/"ToolChangeTime"
    double horizontalClearance = 0;              // mm, the horizontal head clearance
};

// From the limits and boxes of the machine data and the keys of section "MachineData".
MotionSettings ReadMotionSettings(const MachineSetup& machine);

// Seconds one move takes.
double MoveSeconds(const ToolpathMove& move, const MotionSettings& s);

// How the station feeds the controller's rotary buffer: a batch of at most this many lines
// each tick, sent only while fewer than the limit are pending. A program of short lines can
// run no faster than that (about 51 lines a second), and the estimate knows it.
inline constexpr int kStreamBatch = 51;
inline constexpr int kStreamPendingLimit = 50;
inline constexpr double kStreamTickSeconds = 1.0;

struct CycleEstimate {
    // Cumulative seconds at the end of each compiled line as the streaming lets the program
    // run: index = line number, entry 0 = 0.
    std::vector<double> lineSeconds;
    double total = 0;
};
CycleEstimate EstimateCycleTime(const Toolpath& path, const MotionSettings& settings);

// The estimate built move by move as a reader hands them over, so that no moves are kept:
// the seconds of the moves added up per compiled line, then line after line as the streaming
// lets them run.
class CycleTimeSum {
  public:
    // lines: the number of compiled lines plus one (entry 0).
    CycleTimeSum(size_t lines, const MotionSettings& settings);
    void Add(const ToolpathMove& m);
    CycleEstimate Estimate() &&;

  private:
    std::vector<double> seconds_;
    MotionSettings settings_;
};
CycleEstimate EstimateCycleTime(const CompiledLineBlock& compiled, const MachineSetup& machine,
                                const MotionSettings& settings);
// The same from compiled lines (entry 0 a placeholder), without keeping their moves.
CycleEstimate EstimateCycleTime(const std::vector<std::string>& compiledLines,
                                const MachineSetup& machine, const MotionSettings& settings);

// The cumulative seconds per compiled line of compiled lines (entry 0 a placeholder, as
// ReadCompiledLines gives them) with the motion settings read from the configuration file.
std::vector<double> CumulativeLineSeconds(const std::vector<std::string>& compiledLines,
                                          const MachineSetup& machine);

// "Estimated cycle time: 4 min 05 s" (one plain line for the compilation status log).
std::string CycleTimeText(double seconds);

} // namespace kvn
