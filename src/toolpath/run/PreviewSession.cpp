/*
 * Follows one run-list entry for the preview. OpenActiveEntry checks the host's active entry, has
 * it compiled when needed, reads the compiled lines into a toolpath, records the tool in force at
 * each line and builds the scene. RunTick, driven by the timer that SetFollowing starts, asks the
 * host whether that row is running and takes the done line and the head position shifted by that
 * line's tool offsets. It emits runStateChanged only on a change. Until OpenActiveEntry succeeds,
 * row_ is 0 and RunTick reports nothing.
 */
#include "toolpath/run/PreviewSession.h"

#include <sstream>

#include "platform/AtomicFile.h"
#include "toolpath/SceneBuilder.h"
#include "toolpath/Toolpath.h"
#include "toolpath/run/PreviewHost.h"
#include "util/Paths.h"

namespace kvn {

namespace {
constexpr int kFollowMs = 250;
} // namespace

std::optional<ScenePoint> HeadFromReport(const std::string& reply, double resolutionX,
                                         double resolutionY) {
    // A resolution of 0 would divide by zero, so no position is given.
    if (resolutionX == 0 || resolutionY == 0) return std::nullopt;
    std::istringstream in(reply);
    double x = 0, y = 0;
    // Both numbers must read; any text after them is ignored. For example, "12000 8000" with
    // resolutions 40 and 40 gives 300, 200.
    if (!(in >> x >> y)) return std::nullopt;
    return ScenePoint{x / resolutionX, y / resolutionY};
}

PreviewSession::PreviewSession(PreviewHost& host, QObject* parent) : QObject(parent), host_(host) {
    timer_.setInterval(kFollowMs);
    connect(&timer_, &QTimer::timeout, this, &PreviewSession::RunTick);
}

bool PreviewSession::OpenActiveEntry(std::string& message) {
    const PreviewEntry entry = host_.ActiveEntry();
    if (!entry.valid) {
        message = "No program and field on this row of the run list.";
        return false;
    }
    if (!FileExists(entry.source)) {
        message = "Program not found: " + entry.source;
        return false;
    }
    if (host_.Compiling()) {
        message = "A compilation is running. Try again when it has ended.";
        return false;
    }
    // The same compiled file the run will stream: compiled here only when it is not current.
    host_.CompileIfNeeded(entry.source, entry.field);
    auto lines = host_.LoadCompiled(entry.source, entry.field);
    if (!lines) {
        message = "No compiled file for " + HostNameOf(entry.source) + ".";
        return false;
    }
    row_ = entry.row;
    // Sized before *lines is moved into ReadToolpath. Slot 0 stays 0, so lines before the first
    // move carry tool 0.
    toolAtLine_.assign(lines->size() + 1, 0);
    Toolpath path = ReadToolpath(std::move(*lines), host_.Machine(), entry.field);
    for (const auto& mv : path.moves)
        if (mv.line > 0 && static_cast<size_t>(mv.line) < toolAtLine_.size())
            toolAtLine_[static_cast<size_t>(mv.line)] = mv.tool;
    for (size_t i = 1; i < toolAtLine_.size(); ++i)
        if (toolAtLine_[i] == 0) toolAtLine_[i] = toolAtLine_[i - 1];
    scene_ = BuildProgramScene(host_.Machine(), entry.source, std::move(path));
    // Reset so that the first tick compares against an empty state.
    doneLine_ = 0;
    head_.reset();
    // An immediate tick gives the new scene its run state without waiting for the timer.
    RunTick();
    return true;
}

bool PreviewSession::OpenActiveEntry() {
    std::string message;
    if (OpenActiveEntry(message)) return true;
    host_.Message(message, "Preview");
    return false;
}

void PreviewSession::SetFollowing(bool on) {
    // Starting only when inactive keeps a running timer from being restarted.
    if (on && !timer_.isActive())
        timer_.start();
    else if (!on)
        timer_.stop();
}

void PreviewSession::RunTick() {
    int done = 0;
    std::optional<ScenePoint> head;
    // With no row opened (row_ 0), the host is not asked at all.
    const std::optional<PreviewRun> run = row_ > 0 ? host_.Running() : std::nullopt;
    if (run && run->row == row_) {
        done = run->done;
        head = HeadFromReport(host_.PositionReport(), host_.Resolution(0), host_.Resolution(1));
        // The report is the head's reference point; the picture shows tools at their axes.
        const int line = run->line;
        if (head && line > 0 && static_cast<size_t>(line) < toolAtLine_.size()) {
            const auto tool = scene_.tools.find(toolAtLine_[static_cast<size_t>(line)]);
            if (tool != scene_.tools.end()) {
                head->x += tool->second.xOffset;
                head->y += tool->second.yOffset;
            }
        }
    }
    // head_ is dereferenced only when both have values, because the second test is true whenever
    // just one has a value.
    const bool changed = done != doneLine_ || head.has_value() != head_.has_value() ||
                         (head && (head->x != head_->x || head->y != head_->y));
    doneLine_ = done;
    head_ = head;
    if (changed) emit runStateChanged();
}

} // namespace kvn
