// The streaming tick: prepares the controller's rotary buffer, loads the compiled program of
// each run-list entry in turn, queues its parameters, feeds its lines in batches and learns
// from M953 when it is done.
//
// No line is ever counted as sent before the controller took it. When the link fails during
// a run nothing more goes out; once the link is back, streaming goes on with the first
// command the controller did not take if the controller still holds the run, and the run
// stops with an alarm naming the entry and the line otherwise.
#include "station/RunStreaming.h"

#include <algorithm>
#include <optional>

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "controller/ControllerDialect.h"
#include "controller/ControllerLink.h"
#include "log/CompileStatusLog.h"
#include "platform/AtomicFile.h"
#include "runlist/RunList.h"
#include "station/EntryOperations.h"
#include "station/MessageDefs.h"
#include "station/RunButtons.h"
#include "station/RunListControl.h"
#include "station/SetupControl.h"
#include "station/StationDoors.h"
#include "station/TravelQuestions.h"
#include "toolpath/CycleTime.h"
#include "util/Numbers.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace kvn {

namespace {
constexpr int kPendingLimit = 50; // a batch goes out only below this many pending lines
constexpr int kBatch = 51;
constexpr const char* kEndMark = "-END-";

// The number of pending lines from the reply of "pr": an empty, error or text reply says
// nothing about the buffer.
std::optional<int> PendingLines(const std::string& reply) {
    const std::string t = Trim(reply);
    if (t.empty() || t.size() > 9) return std::nullopt;
    for (char c : t)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stoi(t);
}
} // namespace

// The program of the entry loaded last as the run list names it.
std::string RunStreaming::LoadedProgramName() const {
    const std::string cell = Trim(list_.Cells().Text(stream_.LoadedRow, ColProgram));
    return cell.empty() ? HostNameOf(loadingSource_) : cell;
}

std::string RunStreaming::RunPosition() const {
    const StreamState& s = stream_;
    int line = s.LineIndex + 1;
    if (!s.RotaryQueue.empty()) line = std::max(1, s.RotaryQueue.front().line);
    const std::string entry =
        "run-list entry" + NumText(double(s.LoadedRow)) + " (" + LoadedProgramName() + ")";
    // Past the program's last line only its closing commands are left.
    if (line > CompiledLineCount(s.CompiledLines)) return entry + ", the end of its program";
    return entry + ", line" + NumText(double(line));
}

// Sends the queued rotary-buffer commands in order; each leaves the queue once taken. False
// when the link failed (the rest stays queued) or the controller refused one.
bool RunStreaming::FlushRot() {
    StreamState& s = stream_;
    while (!s.RotaryQueue.empty()) {
        doors_.SendQuick(s.RotaryQueue.front().command);
        const CallResult& r = doors_.Link().LastCall();
        if (r.failure == LinkFailure::None && r.errorNumber != 0) {
            InterruptRun("The controller refused a program line (error" +
                             NumText(double(r.errorNumber)) + ")",
                         JobEnd::Error);
            return false;
        }
        if (r.failure != LinkFailure::None) {
            // A command that went out without an answer may or may not be in the buffer:
            // sending it again could run it twice, leaving it out could skip it.
            if (r.requestSent) {
                InterruptRun("The link to the controller failed while a program line was "
                             "on its way; it is not known whether the controller took it");
                return false;
            }
            HoldForLink("sending");
            return false;
        }
        jobs_.Taken(s.RotaryQueue.front().line);
        s.RotaryQueue.pop_front();
        ++moves_;
    }
    return true;
}

void RunStreaming::HoldForLink(const std::string& during) {
    if (stream_.LinkHeld) return;
    stream_.LinkHeld = true;
    linkAlarms_.push_back("Link to the controller lost while " + during + ": " + RunPosition() +
                          " not sent yet; the run goes on when the controller is back");
    doors_.RaiseAlarm(linkAlarms_.back());
}

void RunStreaming::InterruptRun(const std::string& why, JobEnd how) {
    const std::string text = why + ". Interrupted: " + RunPosition() + ". The run is stopped.";
    stopAs_ = how;
    stopDetail_ = text;
    stream_.Streaming = false;
    stream_.LoadRequest = false;
    stream_.ResetM953 = false;
    // The run is over before the alarm lets events run, so nothing reacts to it twice.
    emit stopRequested();
    doors_.RaiseAlarm(text);
}

// "close open rot": false (the run held) when the link failed.
bool RunStreaming::OpenRot() {
    doors_.SendQuick(Cmd::OpenRotaryBuffer);
    if (!doors_.Link().IsConnected()) {
        HoldForLink("opening the buffer");
        return false;
    }
    stream_.RotOpen = doors_.LinkCallOk();
    return true;
}

void RunStreaming::CloseRot() {
    doors_.SendQuick(Cmd::CloseBuffer);
    if (doors_.LinkCallOk()) stream_.RotOpen = false;
}

// True when streaming may go on this tick.
bool RunStreaming::ResumeAfterLinkLoss() {
    StreamState& s = stream_;
    if (!doors_.Link().IsConnected()) doors_.Link().TryConnect();
    if (!doors_.Link().IsConnected()) return false;
    // The controller still holds the run when its coordinate system runs the rotary program
    // with the buffer we filled; after a reset or a power cycle it does not.
    constexpr StatusFlag run = flags::ProgramRunning, open = flags::RotaryBufferOpen;
    static_assert(run.word == open.word, "one reply answers both");
    const std::string status = doors_.SendQuick(StatusQuery(run.word));
    if (!doors_.LinkCallOk()) return false;
    const bool running = StatusReplyBit(status, run.half, run.bit).value_or(false);
    const bool bufferOpen = StatusReplyBit(status, open.half, open.bit).value_or(false);
    if (!running || (s.RotOpen && !bufferOpen)) {
        InterruptRun("The controller no longer holds the run");
        return false;
    }
    s.LinkHeld = false;
    ++moves_;
    linkAlarms_.push_back("Link to the controller back: the run goes on with " + RunPosition());
    doors_.RaiseAlarm(linkAlarms_.back());
    if (!s.RotaryQueue.empty()) {
        if (!OpenRot()) return false;
        if (!FlushRot()) return false;
        CloseRot();
    }
    return true;
}

void RunStreaming::StreamTick() {
    StreamState& s = stream_;
    if (s.LinkHeld && !ResumeAfterLinkLoss()) return;
    // A load that waits for its compiled file resumes where it stopped, as if the tick had
    // waited for it.
    if (!s.WaitingForCompiled) {
        if (s.ReStart) s.StartRow = s.LoadedRow;
        if (buttons_.StartEnabled() || s.ReStart) {
            s.RotaryQueue.clear();
            s.ResetM953 = false;
            const bool restart = s.ReStart;
            std::vector<std::string> prep{dialect::Text(Cmd::CloseAll)};
            if (restart) {
                prep.push_back(dialect::Text(Cmd::ResetFieldFlags));
            } else {
                prep.push_back(dialect::Text(Cmd::ResetRunFlags));
                prep.push_back(dialect::SingleFieldFlags(s.SingleField));
            }
            for (Cmd c : {Cmd::DeleteGather, Cmd::DeleteTrace, Cmd::DefineRotaryBuffer,
                          Cmd::RotaryProgramStart})
                prep.push_back(dialect::Text(c));
            for (const std::string& c : prep) {
                doors_.SendQuick(c);
                if (!doors_.Link().IsConnected()) {
                    // Nothing of the run is in the controller yet: it cannot go on.
                    InterruptRun("The controller could not be reached while the run was prepared");
                    return;
                }
            }
            if (restart) jobs_.EndJob(JobEnd::Stopped, "Restarted from the machine");
            s.ReStart = false;
        }
        if (s.StartRow > 0) {
            s.LoadRow = s.StartRow;
            s.StartRow = 0;
            s.LoadRequest = true;
        }
    }
    if (s.LoadRequest) {
        const LoadOutcome outcome = LoadStep();
        if (outcome != LoadOutcome::Done) return;
        if (s.LinkHeld || !TimerActive()) return;
    }
    if (s.Streaming) {
        StreamStep();
        if (s.LinkHeld || !TimerActive()) return;
    } else if (jobs_.JobOpen() && !s.LoadRequest) {
        // The last lines run from the buffer after the tail went out: the progress still
        // follows them.
        const std::optional<int> pending = PendingLines(doors_.SendQuick(Cmd::PendingLinesQuery));
        if (!doors_.Link().IsConnected()) {
            HoldForLink("asking how many lines are pending");
            return;
        }
        if (pending) PendingSeen(*pending);
    }
    if (!s.ResetM953) {
        const std::string m953 = doors_.SendQuick(Cmd::ProgramEndQuery);
        if (!doors_.Link().IsConnected()) {
            HoldForLink("asking whether the program is done");
            return;
        }
        if (doors_.LinkCallOk() && LeadNum(m953) == 1) {
            jobs_.ProgramDone();
            ++moves_;
            s.LoadRequest = true;
            s.ResetM953 = true;
        }
    }
    if (s.ResetM953) {
        // Until the controller took it, M953 still reads 1 and would load one more program.
        doors_.SendQuick(Cmd::ProgramEndReset);
        if (doors_.LinkCallOk())
            s.ResetM953 = false;
        else if (!doors_.Link().IsConnected())
            HoldForLink("confirming the end of a program");
    }
    emit changed();
}

RunStreaming::LoadOutcome RunStreaming::LoadStep() {
    StreamState& s = stream_;
    const int rows = list_.Cells().Rows();
    // Rows that cannot run are passed over in the same tick, each named with its reason: a
    // run never sits on a row it cannot load.
    while (!s.WaitingForCompiled) {
        const RunEntry e = GetEntry(list_.Cells(), s.LoadRow);
        if (e.valid && FileExists(e.source)) {
            s.CurrentField = e.field;
            s.LoadedRow = s.LoadRow;
            loadingSource_ = e.source;
            MarkRow(s.LoadRow);
            s.WaitingForCompiled = true;
            ++moves_;
            break;
        }
        std::string why = EntryProblem(list_.Cells(), s.LoadRow);
        // A row a dialog or a label is still completing is no entry yet, and no fault either.
        if (list_.ItemPending() && s.LoadRow == list_.Cells().ActiveRow()) why.clear();
        if (RowPassedOver(s.LoadRow, why)) return LoadOutcome::GaveUp;
        if (!TimerActive()) return LoadOutcome::GaveUp; // stopped while the log let events run
        s.LoadRow = s.LoadRow % rows + 1;
    }
    if (s.WaitingForCompiled) {
        // The compilation that writes this file may sit lower on this very stack (Start's
        // compile loop lets ticks run): never wait here, try again on the next tick.
        if (!TryLoadCompiled()) {
            if (!FileExists(loadingSource_)) return SkipLoadingEntry("program not found");
            if (buttons_.Starting() || doors_.Compiler().Compiling()) {
                emit changed();
                return LoadOutcome::Waiting;
            }
            const LoadOutcome compiled = CompileForLoad();
            if (compiled != LoadOutcome::Done) return compiled;
        }
        s.WaitingForCompiled = false;
        s.LineIndex = 0;
        s.LoadRequest = false;
        s.Streaming = true;
        buttons_.SetStartEnabled(false);
        buttons_.SetStopEnabled(true);

        int r = s.LoadRow;
        RunEntry next;
        for (int steps = 1; steps <= rows; ++steps) {
            r = r % rows + 1;
            next = GetEntry(list_.Cells(), r);
            if (next.valid) break;
        }
        if (!next.valid) {
            s.LoadRequest = false;
            s.Streaming = false;
            emit stopRequested();
            buttons_.SetStartEnabled(false);
            return LoadOutcome::GaveUp;
        }
        list_.SetNextRow(r);
        s.NextField = next.field;
        std::string program = Trim(list_.Cells().Text(s.LoadedRow, ColProgram));
        if (program.empty()) program = HostNameOf(loadingSource_);
        resumedAt_ = resumeLine_ > 0 && s.LoadedRow == resumeRow_ ? resumeLine_ : 0;
        resumeLine_ = 0;
        if (resumedAt_ > 0 && (resumedAt_ >= static_cast<int>(s.CompiledLines.size()) ||
                               s.CompiledLines[static_cast<size_t>(resumedAt_)] != resumeText_)) {
            // Its lines moved: going on from the number chosen would start somewhere else.
            const std::string why =
                "Restart of run-list entry" + NumText(double(s.LoadedRow)) + " (" + program +
                ") not begun: its compiled program changed after line" +
                NumText(double(resumedAt_)) + " was chosen. Nothing of it was sent.";
            resumedAt_ = 0;
            s.LoadRequest = false;
            s.Streaming = false;
            emit stopRequested();
            doors_.RaiseAlarm(why);
            return LoadOutcome::GaveUp;
        }
        jobs_.EntryLoaded(s.LoadedRow, program, loadingSource_, s.CurrentField, s.CompiledLines,
                          EntryEstimate(), resumedAt_);
        WithdrawLinkAlarms();
        std::string side = "0";
        if (s.NextField >= 7) {
            s.NextField -= 6;
            side = "1";
        }
        // The parameters are program lines of the rotary buffer like the program's own.
        for (std::string c :
             {dialect::ProgramSide(side),
              dialect::HeadClearance(setup_.MachineData().headClearance),
              dialect::RouterClearanceAndVelocity(setup_.MachineData().routerClearance,
                                                  setup_.MachineData().routerVelocity),
              dialect::SetParking(buttons_.ParkingValue()),
              dialect::CorrectorsInBuffer(buttons_.Correctors()),
              dialect::NextField(s.SingleField, s.NextField),
              dialect::JogSpeed(0, setup_.JogSpeed(0)), dialect::JogSpeed(1, setup_.JogSpeed(1)),
              dialect::JogSpeed(2, setup_.JogSpeed(2))})
            s.RotaryQueue.push_back({std::move(c), 0});
        if (OpenRot() && FlushRot()) CloseRot();
        s.LoadRow = list_.NextRow() - 1;
    }
    s.LoadRow += 1;
    if (s.LoadRow > rows) s.LoadRow = 1;
    return LoadOutcome::Done;
}

void RunStreaming::StreamStep() {
    StreamState& s = stream_;
    if (!OpenRot()) return;
    const std::optional<int> pending = PendingLines(doors_.SendQuick(Cmd::PendingLinesQuery));
    if (!doors_.Link().IsConnected()) {
        HoldForLink("asking how many lines are pending");
        return;
    }
    if (pending) PendingSeen(*pending);
    // Without a count the buffer may be full: nothing goes out until one is read.
    if (pending && *pending < kPendingLimit) {
        for (int k = 0; k < kBatch; ++k) {
            int index = s.LineIndex + 1;
            // A restart leaves out the motion before its operation, keeping the start-up.
            while (index < resumedAt_ && index < static_cast<int>(s.CompiledLines.size()) &&
                   IsMotionLine(s.CompiledLines[static_cast<size_t>(index)]))
                ++index;
            // A compiled file cut short ends as if it had its end mark.
            const bool end = index >= static_cast<int>(s.CompiledLines.size()) ||
                             s.CompiledLines[static_cast<size_t>(index)] == kEndMark;
            s.LineIndex = index;
            if (end) {
                s.RotaryQueue.push_back({dialect::SetParking(buttons_.ParkingValue()), index});
                s.RotaryQueue.push_back({dialect::Text(Cmd::ProgramEnd), index});
                s.RotaryQueue.push_back({dialect::Text(Cmd::EndDwell), index});
                s.Streaming = false;
                break;
            }
            // One element may hold several commands separated by carriage returns.
            const std::string& element = s.CompiledLines[static_cast<size_t>(index)];
            size_t from = 0;
            while (true) {
                const size_t cr = element.find('\r', from);
                s.RotaryQueue.push_back(
                    {element.substr(from, cr == std::string::npos ? std::string::npos : cr - from),
                     index});
                if (cr == std::string::npos) break;
                from = cr + 1;
            }
        }
        if (!FlushRot()) return;
    }
    CloseRot();
}

RunStreaming::RunStreaming(StationDoors& doors, RunButtons& buttons, TravelQuestions& travel,
                           RunListControl& list, const SetupControl& setup, QObject* parent)
    : QObject(parent), doors_(doors), buttons_(buttons), travel_(travel), list_(list),
      setup_(setup) {
    // The operator chose the row to load after the running one.
    connect(&list_, &RunListControl::nextRowChosen, this,
            [this](int row) { stream_.LoadRow = row; });
    streamTimer_.setInterval(1000);
    connect(&streamTimer_, &QTimer::timeout, this, &RunStreaming::StreamTick);
    jobs_.OnStarted([this](const JobRecord& job) { emit jobStarted(job); });
    jobs_.OnEnded([this](const JobRecord& job) { emit jobEnded(job); });
    // Connected first, so the line is on disk before anyone else hears of the end.
    connect(this, &RunStreaming::jobEnded, this, &RunStreaming::RecordJob);
    // The start is announced before the entry's first line goes out: on disk by then.
    connect(this, &RunStreaming::jobStarted, this, &RunStreaming::RecordJobStart);
}

void RunStreaming::SetTimerEnabled(bool on) {
    if (on == streamTimer_.isActive()) return;
    if (on)
        streamTimer_.start();
    else
        streamTimer_.stop();
    emit changed();
}

void RunStreaming::Halt() {
    SetTimerEnabled(false);
    stream_.WaitingForCompiled = false;
    stream_.LinkHeld = false;
    stream_.RotaryQueue.clear();
    resumeLine_ = 0;
    jobs_.EndJob(stopAs_, stopDetail_);
    stopAs_ = JobEnd::Stopped;
    stopDetail_.clear();
}

void RunStreaming::ControllerWasReset() {
    if (TimerActive() && (stream_.Streaming || stream_.LinkHeld || !stream_.RotaryQueue.empty()))
        InterruptRun("The controller was reset");
}

void RunStreaming::MarkRow(int row) {
    if (row > 0) rowsPassedOver_ = 0;
    list_.MarkRow(row);
}

bool RunStreaming::RowPassedOver(int row, const std::string& why) {
    CompileStatusLog& log = doors_.Log();
    const std::pair<int, std::string> named{row, why};
    if (!why.empty() &&
        std::find(skipNamed_.begin(), skipNamed_.end(), named) == skipNamed_.end()) {
        skipNamed_.push_back(named);
        log.Write("RED");
        if (why == "program not found")
            log.Write("Program not found, row" + NumText(double(row)) +
                      " skipped: " + EntrySource(list_.Cells(), row));
        else
            log.Write("Row" + NumText(double(row)) + " (" +
                      Trim(list_.Cells().Text(row, ColProgram)) + ") skipped: " + why);
    }
    if (++rowsPassedOver_ <= list_.Cells().Rows()) return false;
    // A whole round of the list without a program to load: nothing can run any more.
    stream_.LoadRequest = false;
    stream_.Streaming = false;
    emit stopRequested();
    buttons_.SetStartEnabled(false);
    log.Write("RED");
    log.Write("No program of the list can be loaded: the run has stopped.");
    return true;
}

RunStreaming::LoadOutcome RunStreaming::SkipLoadingEntry(const std::string& why) {
    StreamState& s = stream_;
    s.WaitingForCompiled = false;
    MarkRow(0);
    // The row may have been emptied or changed meanwhile: name what it held when loaded.
    const std::pair<int, std::string> named{s.LoadRow, why};
    if (std::find(skipNamed_.begin(), skipNamed_.end(), named) == skipNamed_.end()) {
        skipNamed_.push_back(named);
        CompileStatusLog& log = doors_.Log();
        log.Write("RED");
        if (why == "program not found")
            log.Write("Program not found, row" + NumText(double(s.LoadRow)) +
                      " skipped: " + loadingSource_);
        else
            log.Write("Row" + NumText(double(s.LoadRow)) + " (" + LoadedProgramName() +
                      ") skipped: " + why);
    }
    if (!TimerActive()) return LoadOutcome::GaveUp;
    if (RowPassedOver(s.LoadRow, {})) return LoadOutcome::GaveUp;
    s.LoadRow = s.LoadRow % list_.Cells().Rows() + 1;
    emit changed();
    return LoadOutcome::Waiting; // the next tick tries the following row
}

RunStreaming::LoadOutcome RunStreaming::CompileForLoad() {
    StreamState& s = stream_;
    const std::string source = loadingSource_;
    const int field = s.CurrentField;
    compilingHere_ = true;
    emit changed();
    const bool written = doors_.Compiler().CompileProgram(source, field);
    compilingHere_ = false;
    ++moves_;
    // The compilation let events run: a Stop or another load may have come meanwhile.
    if (!TimerActive() || !s.WaitingForCompiled || loadingSource_ != source)
        return LoadOutcome::GaveUp;
    if (!written || !TryLoadCompiled())
        return SkipLoadingEntry("its program could not be compiled");
    if (!travel_.Allows(source, field)) return SkipLoadingEntry("the operator refused its travel");
    if (!TimerActive() || !s.WaitingForCompiled) return LoadOutcome::GaveUp;
    return LoadOutcome::Done;
}

void RunStreaming::PendingSeen(int lines) {
    if (lines != lastPending_) ++moves_;
    lastPending_ = lines;
    jobs_.Pending(lines);
}

RunWait RunStreaming::Wait() const {
    const StreamState& s = stream_;
    if (!TimerActive()) return RunWait::None;
    if (s.LinkHeld) return RunWait::Link;
    if (compilingHere_) return RunWait::Compiling;
    if (s.WaitingForCompiled) return RunWait::CompiledFile;
    if (s.Streaming || !s.RotaryQueue.empty() || s.LoadRequest || s.StartRow > 0 || s.ResetM953)
        return RunWait::Sending;
    if (jobs_.JobOpen()) return RunWait::ControllerProgress;
    return RunWait::Nothing;
}

void RunStreaming::WithdrawLinkAlarms() {
    if (stream_.LinkHeld || linkAlarms_.empty()) return;
    for (const std::string& a : linkAlarms_)
        doors_.Log().Withdraw(a);
    linkAlarms_.clear();
}

bool RunStreaming::TryLoadCompiled() {
    auto lines = doors_.Compiler().LoadCompiled(loadingSource_, stream_.CurrentField);
    if (!lines) return false;
    stream_.CompiledLines = std::move(*lines);
    return true;
}

// Remaining time comes from the cycle-time estimate of the loaded compiled file.
std::vector<double> RunStreaming::EntryEstimate() const {
    return CumulativeLineSeconds(stream_.CompiledLines, doors_.Compiler().Machine());
}

JobHistory RunStreaming::History() const {
    return JobHistory(AppDir() + kJobHistoryFile);
}

void RunStreaming::RecordJob(const JobRecord& job) {
    if (AppDir().empty()) return;
    const JobHistory history = History();
    if (!history.Append(job))
        doors_.Log().Write("WAR The job history " + history.Path() + " could not be written.");
}

void RunStreaming::RecordJobStart(const JobRecord& job) {
    if (AppDir().empty()) return;
    const JobHistory history = History();
    if (!history.Begin(job))
        doors_.Log().Write("WAR The job history " + history.OpenPath() + " could not be written.");
}

void RunStreaming::CloseJobsLeftOpen() {
    if (AppDir().empty()) return;
    const JobHistory history = History();
    const std::vector<JobRecord> open = history.LeftOpen("The station ended");
    // Each record appended closes the open file; one that cannot be written keeps it for
    // the next start.
    if (open.empty()) history.ForgetOpen();
    for (const JobRecord& job : open) {
        doors_.Log().Write("Entry" + NumText(double(job.row)) + " (" + job.program +
                           ") was running when the station ended: recorded as interrupted.");
        emit jobEnded(job);
    }
}

} // namespace kvn
