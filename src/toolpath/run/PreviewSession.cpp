#include "toolpath/run/PreviewSession.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "compiler/CompilerSession.h"
#include "controller/ControllerLink.h"
#include "runlist/RunList.h"
#include "controller/OperatorPrompts.h"
#include "platform/AtomicFile.h"
#include "station/PollPause.h"
#include "station/Station.h"
#include "toolpath/Toolpath.h"
#include "toolpath/draw/SceneBuilder.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace kvn {

namespace {
constexpr int kFollowMs = 250;
constexpr int kPositionReport = 16; // control character: positions of all motors

std::optional<int> Count(const std::string& reply) {
    const std::string t = Trim(reply);
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(t);
}
} // namespace

int ExecutingLine(int lastTaken, int pending) { return std::max(0, lastTaken - std::max(0, pending)); }

std::optional<ScenePoint> HeadFromReport(const std::string& reply, double resolutionX,
                                         double resolutionY) {
    if (resolutionX == 0 || resolutionY == 0)
        return std::nullopt;
    std::istringstream in(reply);
    double x = 0, y = 0;
    if (!(in >> x >> y))
        return std::nullopt;
    return ScenePoint{x / resolutionX, y / resolutionY};
}

PreviewSession::PreviewSession(Station& station, QObject* parent) : QObject(parent), station_(station) {
    timer_.setInterval(kFollowMs);
    connect(&timer_, &QTimer::timeout, this, &PreviewSession::RunTick);
}

bool PreviewSession::OpenActiveEntry(std::string& message) {
    const int row = station_.List().Cells().ActiveRow();
    const RunEntry entry = GetEntry(station_.List().Cells(), row);
    if (!entry.valid) {
        message = "No program and field on this row of the run list.";
        return false;
    }
    if (!FileExists(entry.source)) {
        message = "Program not found: " + entry.source;
        return false;
    }
    CompilerSession& compiler = station_.Compiler();
    if (compiler.Compiling() || station_.Run().BtnComp()) {
        message = "A compilation is running. Try again when it has ended.";
        return false;
    }
    // The same compiled file the run will stream: compiled here only when it is not current.
    compiler.CompileIfNeeded(entry.source, entry.field);
    const auto lines = compiler.LoadCompiled(entry.source, entry.field);
    if (!lines) {
        message = "No compiled file for " + NameOf(entry.source) + ".";
        return false;
    }
    row_ = row;
    source_ = entry.source;
    field_ = entry.field;
    scene_ = BuildProgramScene(compiler.Machine(), entry.source, entry.field, *lines);

    const Toolpath path = ReadToolpath(*lines, compiler.Machine(), entry.field);
    toolAtLine_.assign(lines->size() + 1, 0);
    for (const auto& mv : path.moves)
        if (mv.line > 0 && static_cast<size_t>(mv.line) < toolAtLine_.size())
            toolAtLine_[static_cast<size_t>(mv.line)] = mv.tool;
    for (size_t i = 1; i < toolAtLine_.size(); ++i)
        if (toolAtLine_[i] == 0)
            toolAtLine_[i] = toolAtLine_[i - 1];
    doneLine_ = 0;
    head_.reset();
    RunTick();
    return true;
}

bool PreviewSession::OpenActiveEntry() {
    std::string message;
    if (OpenActiveEntry(message))
        return true;
    PollPause pause(station_);
    station_.Prompts().Message(message, "Preview");
    return false;
}

void PreviewSession::SetFollowing(bool on) {
    if (on && !timer_.isActive())
        timer_.start();
    else if (!on)
        timer_.stop();
}

void PreviewSession::RunTick() {
    int done = 0;
    std::optional<ScenePoint> head;
    const StreamState& s = station_.Streaming().State();
    const bool running = row_ > 0 && station_.List().RunRow() == row_ && s.LoadedRow == row_ &&
                         station_.Run().StopEnabled();
    if (running && station_.Link().IsConnected()) {
        const int lastTaken = s.RotPending.empty() ? s.LineIndex : s.RotPending.front().line - 1;
        const auto pending = Count(station_.Link().GetResponse("pr", CallWait::Short));
        done = pending ? ExecutingLine(lastTaken, *pending) : doneLine_;
        head = HeadFromReport(station_.Link().SendControlChar(kPositionReport, CallWait::Short),
                              station_.Setup().Resolution(0), station_.Setup().Resolution(1));
        // The report is the head's reference point; the picture shows tools at their axes.
        if (head && done > 0 && static_cast<size_t>(done) < toolAtLine_.size()) {
            const auto tool = scene_.tools.find(toolAtLine_[static_cast<size_t>(done)]);
            if (tool != scene_.tools.end()) {
                head->x += tool->second.xOffset;
                head->y += tool->second.yOffset;
            }
        }
    }
    const bool changed = done != doneLine_ || head.has_value() != head_.has_value() ||
                         (head && (head->x != head_->x || head->y != head_->y));
    doneLine_ = done;
    head_ = head;
    if (changed)
        emit runStateChanged();
}

} // namespace kvn
