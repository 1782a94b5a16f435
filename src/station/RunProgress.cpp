#include "station/RunProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kvn {

std::string DurationText(double seconds) {
    const long long s = std::llround(std::max(0.0, seconds));
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

void RunProgress::BeginEntry(int row, std::string program, int field, int lines,
                             std::vector<double> estimate, double nowSec) {
    active_ = true;
    row_ = row;
    program_ = std::move(program);
    field_ = field;
    lines_ = std::max(0, lines);
    estimate_ = std::move(estimate);
    startSec_ = nowSec;
    taken_.clear();
    line_ = 0;
    lineSinceSec_ = nowSec;
    lineRanSec_ = 0;
    finished_ = false;
    resumedAt_ = 0;
}

void RunProgress::Taken(int line) {
    if (active_) taken_.push_back(std::clamp(line, 0, lines_ + 1));
}

void RunProgress::Pending(int lines, double nowSec) {
    if (!active_ || finished_ || taken_.empty()) return;
    // The buffer runs its lines in the order they were taken; the ones it still holds are
    // the last ones taken, the first of them executing.
    const int taken = static_cast<int>(taken_.size());
    int line;
    if (lines <= 0)
        line = taken_.back() + 1; // all it took has run
    else
        line = taken_[static_cast<size_t>(std::max(0, taken - lines))];
    // Lines only ever move on (a stale count after a batch could point back).
    if (line > line_) {
        line_ = line;
        lineSinceSec_ = nowSec;
        lineRanSec_ = 0;
    }
}

void RunProgress::Finished(double nowSec) {
    if (!active_ || finished_) return;
    finished_ = true;
    finishedSec_ = nowSec;
    line_ = lines_ + 1;
}

void RunProgress::SetFeedOverride(int percent, double nowSec) {
    if (percent <= 0 || percent == override_) return;
    // What ran of the executing line so far ran at the old rate.
    lineRanSec_ += std::max(0.0, nowSec - lineSinceSec_) * override_ / 100.0;
    lineSinceSec_ = nowSec;
    override_ = percent;
}

void RunProgress::ResumedAt(int line) {
    resumedAt_ = std::max(0, line);
}

void RunProgress::End() {
    active_ = false;
    taken_.clear();
    estimate_.clear();
}

bool RunProgress::HasEstimate() const {
    return estimate_.size() >= 2 && estimate_.back() > 0;
}

double RunProgress::EstimateAt(int line) const {
    return estimate_[static_cast<size_t>(
        std::clamp(line, 0, static_cast<int>(estimate_.size()) - 1))];
}

// Lines completed: those before the executing one. line_ past the last line means all done.
int RunProgress::DoneLines() const {
    return std::clamp(line_ - 1, 0, lines_);
}

ProgressFigures RunProgress::Figures(double nowSec) const {
    ProgressFigures f;
    f.feedOverride = override_;
    if (!active_) return f;
    f.active = true;
    f.row = row_;
    f.program = program_;
    f.field = field_;
    f.lines = lines_;
    f.resumedAt = resumedAt_;
    f.line = std::min(line_, lines_);
    const double now = finished_ ? finishedSec_ : nowSec;
    f.elapsedSec = std::max(0.0, now - startSec_);
    const int done = DoneLines();
    f.done = done;
    if (finished_) {
        f.percent = 100;
        if (HasEstimate()) f.remainingSec = 0;
        return f;
    }
    const double rate = override_ / 100.0;
    // A restart leaves out the lines before its line: they count neither as done nor to do.
    const int skipped = std::clamp(resumedAt_ - 1, 0, lines_);
    if (HasEstimate()) {
        const double total = estimate_.back();
        const double base = EstimateAt(skipped);
        double at = std::max(EstimateAt(done), base);
        // Within the executing line, time moves on as estimated at the override, but never
        // past the line's end.
        if (line_ >= 1 && line_ <= lines_)
            at += std::clamp(lineRanSec_ + (nowSec - lineSinceSec_) * rate, 0.0,
                             std::max(0.0, EstimateAt(line_) - at));
        f.percent =
            total > base ? std::clamp((at - base) / (total - base) * 100.0, 0.0, 100.0) : 0.0;
        f.remainingSec = std::max(0.0, total - at) / rate;
    } else if (lines_ > skipped) {
        f.percent = 100.0 * std::max(0, done - skipped) / (lines_ - skipped);
    }
    return f;
}

} // namespace kvn
