/*
 * Times each toolpath move with rest-to-rest speed profiles limited per axis, adds the seconds up
 * per compiled line in CycleTimeSum, then replays those lines through a model of the station's
 * streaming to get cumulative end times. MoveSeconds picks the profile by move kind. The
 * EstimateCycleTime overloads differ only in where the moves come from. A CycleTimeSum is sized
 * before moves are added and is consumed by Estimate.
 */
#include "toolpath/CycleTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "config/Settings.h"
#include "util/Numbers.h"

namespace kvn {
namespace {

// Seconds to travel a length from rest to rest at most at speed with accel.
double ProfileSeconds(double length, double speed, double accel) {
    if (length <= 0) return 0;
    if (speed <= 0) speed = 1;
    if (accel <= 0) return length / speed;
    // Below v²/a the move never reaches full speed and brakes from mid-length. For example length
    // 100, speed 1000 and accel 2000 give 100 ≤ 500, so 2·sqrt(0.05) ≈ 0.45 s. Length 1000 at
    // speed 100 gives 10 + 0.05 = 10.05 s.
    if (length <= speed * speed / accel) return 2 * std::sqrt(length / accel);
    return length / speed + speed / accel;
}

// A feed word in mm/s: values below 100 are metres per minute.
double FeedSpeed(double f) {
    // 20 gives 20000/60 ≈ 333 mm/s, and 6000 gives 100 mm/s.
    return (f < 100 ? f * 1000 : f) / 60.0;
}

double RapidSeconds(const Point3& a, const Point3& b, const MotionSettings& s) {
    const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    double t = 0;
    // The axes move independently, so the slowest axis sets the time.
    for (int i = 0; i < 3; ++i)
        t = std::max(t, ProfileSeconds(std::fabs(d[i]), s.positioning[i], s.acceleration[i]));
    return t;
}

double LineSeconds(const Point3& a, const Point3& b, double feed, const MotionSettings& s) {
    if (feed <= 0) return RapidSeconds(a, b, s);
    const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    double speed = FeedSpeed(feed);
    double accel = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (len <= 0 || d[i] == 0) continue;
        const double u = std::fabs(d[i]) / len;
        // A path speed v gives axis i the share v·u, so v is capped at positioning/u. For example
        // d = (30, 40, 0) with 1000 mm/s on X and Y caps v at 1250 mm/s.
        speed = std::min(speed, s.positioning[i] / u);
        accel = std::min(accel, s.acceleration[i] / u);
    }
    // This is reached only for a zero-length move, which ProfileSeconds times at 0 anyway.
    if (std::isinf(accel)) accel = s.acceleration[0];
    return ProfileSeconds(len, speed, accel);
}

double ArcSeconds(const ToolpathMove& m, const MotionSettings& s) {
    const double len = std::hypot(m.radius * std::fabs(m.sweep), m.to.z - m.from.z);
    const double accel = std::min(s.acceleration[0], s.acceleration[1]);
    const double vmax = std::min(s.positioning[0], s.positioning[1]);
    double speed = m.feed > 0 ? FeedSpeed(m.feed) : vmax;
    // The last cap keeps the centripetal acceleration v²/r within accel: a radius of 5 mm with
    // 2000 mm/s² allows 100 mm/s.
    speed = std::min({speed, vmax, std::sqrt(accel * m.radius)});
    return ProfileSeconds(len, speed, accel);
}

} // namespace

MotionSettings ReadMotionSettings(const MachineSetup& machine) {
    MotionSettings s;
    const char* axes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        // Metres per minute become mm/s, so 60 gives 1000. A value of 0 or below keeps the
        // struct's default.
        if (machine.limits.PosVel[i] > 0)
            s.positioning[i] = machine.limits.PosVel[i] * 0.016666667 * 1000;
        s.acceleration[i] =
            std::fabs(ReadIniNumber("MachineData", std::string("Acceleration") + axes[i], 2000));
    }
    s.toolChangeSeconds = std::fabs(ReadIniNumber("MachineData", "ToolChangeTime", 1.5));
    s.horizontalClearance = std::fabs(LeadNum(machine.horizontal.headClearance));
    return s;
}

double MoveSeconds(const ToolpathMove& m, const MotionSettings& s) {
    switch (m.kind) {
    case MoveKind::Rapid:
        return RapidSeconds(m.from, m.to, s);
    case MoveKind::Feed:
    case MoveKind::SawCut:
        return LineSeconds(m.from, m.to, m.feed, s);
    case MoveKind::Arc:
        return ArcSeconds(m, s);
    case MoveKind::DrillStroke:
        // The tool goes down at the feed and comes back up along the same line at rapid.
        return LineSeconds(m.from, m.to, m.feed, s) + RapidSeconds(m.to, m.from, s);
    case MoveKind::HorizontalStroke: {
        const int a = m.axis == 0 ? 0 : 1;
        const double length = s.horizontalClearance + m.depth;
        const double v = std::fabs(m.feed) / 60; // the stroke's velocity, from "P31=" in mm/s
        // The stroke runs out at its own velocity, or at the positioning velocity when it has
        // none, and back at the positioning velocity. For example clearance 10, depth 20 and feed
        // 1200 give 30 mm at 20 mm/s, which is 1.51 s out.
        const double out = v > 0 ? ProfileSeconds(length, v, s.acceleration[a])
                                 : ProfileSeconds(length, s.positioning[a], s.acceleration[a]);
        return out + ProfileSeconds(length, s.positioning[a], s.acceleration[a]);
    }
    case MoveKind::ToolChange:
        return s.toolChangeSeconds;
    }
    // This is reached only for a value outside the enum.
    return 0;
}

namespace {

// The station streams a program in batches of at most kStreamBatch lines, one batch a tick,
// and only while fewer than kStreamPendingLimit lines wait in the controller's buffer. Lines
// that run faster than that are sent starve the controller: a line starts when the one before
// it has ended and it has arrived. Gives the cumulative end of each line (entry 0 = 0).
std::vector<double> PacedByStreaming(const std::vector<double>& seconds) {
    // The input needs at least one entry, which CycleTimeSum guarantees. With no lines n is 0 and
    // the result is {0}.
    const size_t n = seconds.size() - 1; // seconds[0] is no line
    std::vector<double> end(seconds.size(), 0.0), start(seconds.size(), 0.0);
    size_t sent = 0, started = 0;
    for (long tick = 0; sent < n; ++tick) {
        const double now = tick * kStreamTickSeconds;
        // Lines whose start time has come leave the buffer; lines sent but not yet started count
        // as pending.
        while (started < sent && start[started + 1] <= now)
            ++started;
        if (sent - started >= static_cast<size_t>(kStreamPendingLimit)) continue;
        const size_t batchEnd = std::min(n, sent + static_cast<size_t>(kStreamBatch));
        for (size_t i = sent + 1; i <= batchEnd; ++i) {
            // A line starts no earlier than its batch arrives and no earlier than the line before
            // it ends. For example 120 lines of 0.01 s: tick 0 sends 1..51, all of which have
            // started by tick 1, so 52..102 start at 1.0 and 103..120 at 2.0. The program then
            // ends at 2.18 s instead of 1.2 s.
            start[i] = std::max(end[i - 1], now);
            end[i] = start[i] + seconds[i];
        }
        sent = batchEnd;
    }
    return end;
}

} // namespace

// At least one entry is kept, so Estimate has a back() even for zero lines.
CycleTimeSum::CycleTimeSum(size_t lines, const MotionSettings& settings)
    : seconds_(std::max<size_t>(lines, 1), 0.0), settings_(settings) {}

void CycleTimeSum::Add(const ToolpathMove& m) {
    if (m.line > 0 && static_cast<size_t>(m.line) < seconds_.size())
        seconds_[static_cast<size_t>(m.line)] += MoveSeconds(m, settings_);
}

CycleEstimate CycleTimeSum::Estimate() && {
    CycleEstimate e;
    e.lineSeconds = PacedByStreaming(seconds_);
    // The last line's cumulative end is the whole program's time.
    e.total = e.lineSeconds.back();
    return e;
}

CycleEstimate EstimateCycleTime(const Toolpath& path, const MotionSettings& settings) {
    CycleTimeSum sum(path.lines.size(), settings);
    for (const auto& m : path.moves)
        sum.Add(m);
    return std::move(sum).Estimate();
}

CycleEstimate EstimateCycleTime(const std::vector<std::string>& compiledLines,
                                const MachineSetup& machine, const MotionSettings& settings) {
    CycleTimeSum sum(compiledLines.size(), settings);
    ForEachMove(compiledLines, machine, [&sum](const ToolpathMove& m) { sum.Add(m); });
    return std::move(sum).Estimate();
}

CycleEstimate EstimateCycleTime(const CompiledLineBlock& compiled, const MachineSetup& machine,
                                const MotionSettings& settings) {
    CycleTimeSum sum(compiled.size(), settings);
    ForEachMove(compiled, machine, [&sum](const ToolpathMove& m) { sum.Add(m); });
    return std::move(sum).Estimate();
}

std::vector<double> CumulativeLineSeconds(const std::vector<std::string>& compiledLines,
                                          const MachineSetup& machine) {
    // The motion settings are read anew on every call.
    return EstimateCycleTime(compiledLines, machine, ReadMotionSettings(machine)).lineSeconds;
}

std::string CycleTimeText(double seconds) {
    // The seconds are rounded to whole seconds, and a negative value counts as 0. So 245.4 gives
    // "4 min 05 s" and 3725 gives "1 h 02 min 05 s".
    const long total = std::lround(std::max(0.0, seconds));
    char buf[64];
    if (total >= 3600)
        std::snprintf(buf, sizeof buf, "%ld h %02ld min %02ld s", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld min %02ld s", total / 60, total % 60);
    return std::string("Estimated cycle time: ") + buf;
}

} // namespace kvn
