/*
 * Builds the preview of the run list's active entry from its compiled file and then follows the
 * run. OpenActiveEntry builds the scene and records the tool selected at each compiled line; for
 * large files a one-thread pool computes the programmed contours and posts them back to the
 * session's thread. RunTick, fired by the session's timer or by the station's poll, reads the
 * run's progress and the head's position, shifts the head by the current tool's offset and signals
 * only on change.
 */
#include "preview/PreviewSession.h"

#include <sstream>

#include "platform/AtomicFile.h"
#include "preview/PreviewHost.h"
#include "toolpath/CompiledLineBlock.h"
#include "toolpath/SceneBuilder.h"
#include "toolpath/Toolpath.h"
#include "util/Paths.h"

namespace kvn {

std::optional<ScenePoint> HeadFromReport(const std::string& reply, double resolutionX,
                                         double resolutionY) {
    // Guards the division below, and the check covers either axis; for example "4000 2000" with
    // resolutions 400 and 200 gives (10, 10).
    if (resolutionX == 0 || resolutionY == 0) return std::nullopt;
    std::istringstream in(reply);
    double x = 0, y = 0;
    if (!(in >> x >> y)) return std::nullopt;
    return ScenePoint{x / resolutionX, y / resolutionY};
}

PreviewSession::PreviewSession(PreviewHost& host, QObject* parent) : QObject(parent), host_(host) {
    timer_.setInterval(kFollowMs);
    connect(&timer_, &QTimer::timeout, this, &PreviewSession::RunTick);
    // One thread, so contour compilations of successive opens run one after another, never side by
    // side.
    aside_.setMaxThreadCount(1);
}

PreviewSession::~PreviewSession() {
    // Waits for any contour worker, whose task captures this, before the members it uses are
    // destroyed.
    aside_.waitForDone();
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
    auto compiled = host_.LoadCompiled(entry.source, entry.field);
    if (!compiled) {
        message = "No compiled file for " + HostNameOf(entry.source) + ".";
        return false;
    }
    row_ = entry.row;
    // Sized lines + 1 because compiled lines count from 1 and entry 0 stays unused; shrink_to_fit
    // releases the memory of a larger earlier entry.
    toolAtLine_.assign(compiled->size() + 1, 0);
    toolAtLine_.shrink_to_fit();
    const bool aside = compiled->size() >= kAsideLines;
    scene_ = BuildProgramScene(
        host_.Machine(), entry.source, entry.field, std::move(*compiled), nullptr,
        [this](const ToolpathMove& mv) {
            if (mv.line > 0 && static_cast<size_t>(mv.line) < toolAtLine_.size())
                toolAtLine_[static_cast<size_t>(mv.line)] = mv.tool;
        },
        !aside);
    // Each open gets a new number; a worker result carrying an older number is discarded on
    // arrival.
    const quint64 opened = ++opened_;
    contours_.clear();
    if (aside)
        aside_.start(
            [this, opened, machine = host_.Machine(), source = entry.source, field = entry.field] {
                std::vector<ScenePath> paths = ProgrammedPaths(machine, source, field);
                QMetaObject::invokeMethod(
                    this,
                    [this, opened, paths = std::move(paths)]() mutable {
                        if (opened != opened_) return;
                        contours_ = std::move(paths);
                        emit contoursReady();
                    },
                    Qt::QueuedConnection);
            });
    // Lines whose moves set no tool take the previous line's tool: [_, 3, 0, 0, 5] becomes [_, 3,
    // 3, 3, 5].
    for (size_t i = 1; i < toolAtLine_.size(); ++i)
        if (toolAtLine_[i] == 0) toolAtLine_[i] = toolAtLine_[i - 1];
    // The tools are copied because TakeScene may move scene_ away, and RunTick still needs their
    // offsets.
    tools_ = scene_.tools;
    doneLine_ = 0;
    head_.reset();
    // An immediate tick shows the progress of an entry that is already running instead of waiting
    // for the first timer tick.
    RunTick();
    return true;
}

bool PreviewSession::OpenActiveEntry() {
    std::string message;
    if (OpenActiveEntry(message)) return true;
    host_.Message(message, "Preview");
    return false;
}

PreviewScene PreviewSession::TakeScene() {
    PreviewScene taken = std::move(scene_);
    // Assigning a fresh scene leaves scene_ in a known empty state after the move.
    scene_ = PreviewScene();
    return taken;
}

void PreviewSession::SetFollowing(bool on) {
    following_ = on;
    // The own timer runs only while following and while no station poll drives the ticks.
    if (on && ownTimer_ && !timer_.isActive())
        timer_.start();
    else if (!on || !ownTimer_)
        timer_.stop();
}

void PreviewSession::RunTick() {
    int done = 0;
    std::optional<ScenePoint> head;
    // Before any entry has been opened, row_ is 0 and the host is not asked.
    const std::optional<PreviewRun> run = row_ > 0 ? host_.Running() : std::nullopt;
    running_ = run && run->row == row_;
    if (running_) {
        done = run->done;
        head = HeadFromReport(host_.PositionReport(), host_.Resolution(0), host_.Resolution(1));
        // The report is the head's reference point; the picture shows tools at their axes.
        const int line = run->line;
        if (head && line > 0 && static_cast<size_t>(line) < toolAtLine_.size()) {
            const auto tool = tools_.find(toolAtLine_[static_cast<size_t>(line)]);
            if (tool != tools_.end()) {
                head->x += tool->second.xOffset;
                head->y += tool->second.yOffset;
            }
        }
    } else if (jogged_ && joggedAt_.isValid() && joggedAt_.elapsed() <= kJogStaleMs) {
        head = jogged_;
    }
    // Comparing has_value first short-circuits, so head_ is dereferenced only when both positions
    // exist.
    const bool changed = done != doneLine_ || head.has_value() != head_.has_value() ||
                         (head && (head->x != head_->x || head->y != head_->y));
    doneLine_ = done;
    head_ = head;
    if (changed) emit runStateChanged();
}

void PreviewSession::AxisPosition(ScenePoint reference) {
    jogged_ = reference;
    joggedAt_.restart();
    // While the entry runs its reports place the head (at the tool's axis).
    if (running_ || (head_ && head_->x == reference.x && head_->y == reference.y)) return;
    head_ = reference;
    emit runStateChanged();
}

} // namespace kvn
