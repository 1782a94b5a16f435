/*
 * Carries out the run buttons on top of the shared RunButtons state. Start runs fixed steps in
 * order: check the list, prepare the controller, confirm the first row, wait for homing, then
 * compile and stream; any step can end it. Both Start and the Compile button let events run, so
 * Stop can arrive while Start is still inside; the Starting flag and startCancelled_ carry that
 * between them. Box clicks store their preference in the INI and send the matching controller
 * command.
 */
#include "station/RunControl.h"

#include <algorithm>

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "controller/ControllerDialect.h"
#include "log/CompileStatusLog.h"
#include "platform/AtomicFile.h"
#include "runlist/RunList.h"
#include "station/PollPause.h"
#include "station/RunListControl.h"
#include "station/RunStreaming.h"
#include "station/SetupControl.h"
#include "station/StationDoors.h"
#include "station/StatusPoll.h"
#include "station/TravelQuestions.h"
#include "toolpath/CompileReport.h"
#include "toolpath/CycleTime.h"
#include "util/GridCells.h"
#include "util/Numbers.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace kvn {

RunControl::RunControl(StationDoors& doors, RunButtons& buttons, TravelQuestions& travel,
                       RunListControl& list, RunStreaming& streaming, SetupControl& setup,
                       StatusPoll& poll, QObject* parent)
    : QObject(parent), doors_(doors), buttons_(buttons), travel_(travel), list_(list),
      streaming_(streaming), setup_(setup), poll_(poll) {
    // Stops asked for by the streaming or the set-up go through the same Stop as the button. Each
    // fresh controller initialisation re-reads whether Z is active.
    connect(&buttons_, &RunButtons::changed, this, &RunControl::changed);
    connect(&streaming_, &RunStreaming::stopRequested, this, &RunControl::Stop);
    connect(&setup_, &SetupControl::stopRequested, this, &RunControl::Stop);
    connect(&setup_, &SetupControl::controllerInitialised, this, &RunControl::CheckZAxis);
}

void RunControl::LoadPreferences() {
    // A box's click runs only when the stored value differs from the current one, so the
    // controller hears only changes. Run Each Once is set on the buttons directly, without storing
    // it again.
    const bool px = LeadNum(ReadIni("Preferences", "ParkX")) != 0;
    if (px != ParkX()) SetParkX(px);
    const bool py = LeadNum(ReadIni("Preferences", "ParkY")) != 0;
    if (py != ParkY()) SetParkY(py);
    const bool corr = LeadNum(ReadIni("Preferences", "EnableCorrectors")) != 0;
    if (corr != Correctors()) SetCorrectors(corr);
    buttons_.SetRunOnce(LeadNum(ReadIni("Preferences", "RunEachOnce")) != 0);
}

void RunControl::StorePreference(const char* key, bool on) {
    WriteIni("Preferences", key, NumText(on ? 1.0 : 0.0));
}

bool RunControl::HomingComplete() const {
    // Compared as a number: a mask of 3 (two axes homed) is complete without Z but not with it.
    return poll_.HomedMask() >= (zAxisPresent_ ? 7 : 3);
}

void RunControl::CheckZAxis() {
    // Any non-zero leading number in the reply counts as Z active.
    zAxisPresent_ = LeadNum(doors_.Send(Cmd::ZAxisActiveQuery)) != 0;
    emit changed();
}

void RunControl::Start() {
    // The free axes are released on every press, even one the guard below ignores.
    emit releaseFreeAxesRequested();
    // Start lets events run (homing wait, compilation): a Start pressed meanwhile only
    // counts as the key that it is.
    if (compileBusy_ || !StartEnabled() || Starting()) return;
    buttons_.SetStarting(true);
    // Done clears Starting on every return from Start, the early ones included. Starting is what
    // blocks a second Start and what turns Stop into a cancel.
    struct Done {
        RunButtons& buttons;
        ~Done() { buttons.SetStarting(false); }
    } done{buttons_};
    startCancelled_ = false;
    startWait_ = RunWait::Sending;
    if (!ListReady()) return;
    const int row = FirstRow();
    PrepareController();
    const std::optional<int> first = ConfirmFirstRow(row);
    if (!first) return;
    // From here on the run is under way: Stop must be able to end it (the homing wait and the
    // compile loop let events run).
    SetStopEnabled(true);
    streaming_.ResetPassedOver();
    streaming_.ResetSkipNotices();
    if (!WaitForHoming()) return;
    const std::optional<int> pairs = CompileAndStream(*first);
    if (!pairs) return;
    doors_.Send(dialect::FieldPairs(*pairs));
    emit changed();
}

bool RunControl::ListReady() {
    // Clearing keyPressed_ means only a key pressed after this Start can end its homing wait.
    list_.SaveLast();
    keyPressed_ = 0;
    if (!list_.CheckList(true)) return false;
    // A homing that a key aborted in the previous Start costs this press: the flag is cleared and
    // Start ends, so the next press runs normally.
    if (homingAborted_) {
        homingAborted_ = false;
        emit changed();
        return false;
    }
    // A program beyond the travel is put to the operator before anything moves; one that is
    // compiled only below is put right after its compilation.
    travel_.Forget();
    // Only entries whose compiled file is already current are asked about here, so a refusal ends
    // Start before the controller is touched.
    for (int row = 1; row <= list_.Cells().Rows(); ++row) {
        const RunEntry e = GetEntry(list_.Cells(), row);
        if (e.valid && FileExists(e.source) &&
            doors_.Compiler().IsCompiledCurrent(e.source, e.field) &&
            !travel_.Allows(e.source, e.field))
            return false;
    }
    return true;
}

int RunControl::FirstRow() {
    // ActiveRow below 1 is lifted to row 1. A row with no program name also falls back to row 1,
    // and the list scrolls there.
    const int row = std::max(1, list_.Cells().ActiveRow());
    if (!TrimLeft(list_.Cells().Text(row, ColProgram)).empty()) return row;
    emit list_.scrollRunListRequested(1);
    return 1;
}

void RunControl::PrepareController() {
    doors_.Send(Cmd::AbortPrograms);
    Wait(0.1f);
    emit jogStopRequested();
    CheckZAxis();
    doors_.Send(Cmd::FullFeedOverride);
    // Every Start begins at 100 %, both on the controller and in the streaming's figures.
    feedOverride_ = 100;
    streaming_.SetFeedOverride(100);
    // This must follow CheckZAxis, because HomingComplete depends on zAxisPresent_.
    if (!HomingComplete()) {
        doors_.ControlChar(control::AbortAll);
        doors_.ControlChar(control::DisablePlcs);
        doors_.Send(Cmd::AbortPrograms);
        doors_.Send(Cmd::StartHoming);
    }
    setup_.SendMachineLimits();
}

std::optional<int> RunControl::ConfirmFirstRow(int row) {
    // Row 1 and a restart go on without asking. Otherwise a negative answer cancels Start, 0
    // starts at row 1 and any other answer keeps the row; for example, row 4 with answer 0 gives
    // 1.
    if (row <= 1 || restartLine_ != 0) return row;
    const int answer = doors_.AskYesNoCancel("Start with item" + NumText(double(row)) + "   " +
                                                 Trim(list_.Cells().Text(row, ColProgram)) + " ?",
                                             "");
    if (answer < 0) return std::nullopt;
    return answer == 0 ? 1 : row;
}

bool RunControl::WaitForHoming() {
    startWait_ = RunWait::Homing;
    // PumpWait lets events run, so Stop and key presses reach this loop. It has no timeout and
    // ends only on homing, on Stop or on a key.
    while (!HomingComplete()) {
        doors_.PumpWait();
        if (startCancelled_) return false; // Stop has aborted the controller's programs
        if (keyPressed_ != 0) {
            doors_.Send(Cmd::AbortPrograms);
            homingAborted_ = true;
            SetStopEnabled(false);
            emit changed();
            return false;
        }
    }
    return true;
}

std::optional<int> RunControl::CompileAndStream(int first) {
    startWait_ = RunWait::Compiling;
    // The streaming learns the start row and any restart line before the loop, because its timer
    // is switched on as soon as the loop reaches row first.
    streaming_.ResumeAt(first, restartLine_, restartText_);
    streaming_.SetStartRow(first);
    doors_.Log().Write("");
    doors_.Log().Write("yellow");
    // Single field stays true only while every valid entry has the same field as the one before
    // it.
    streaming_.SetSingleField(true);
    bool s = false, a = false, t = false, r = false;
    int previous = 0;
    double listSeconds = 0;
    for (int row = 1; row <= list_.Cells().Rows(); ++row) {
        if (startCancelled_) break;
        const RunEntry e = GetEntry(list_.Cells(), row);
        if (e.valid) {
            if (FileExists(e.source)) {
                doors_.Compiler().CompileIfNeeded(e.source, e.field);
                // One reading of the compiled file gives the travel findings and the estimate.
                const auto review = ReviewCompiled(e.source, e.field, doors_.Compiler().Machine());
                const std::vector<TravelFinding> unread;
                if (!travel_.Allows(e.source, e.field, review ? &review->findings : &unread)) {
                    // Stop also sets startCancelled_ here, because Starting is true, so the check
                    // after the loop clears the start row.
                    Stop();
                    break;
                }
                if (review) listSeconds += review->seconds;
            }
            // Stop during the compilation: the run must not begin after all.
            if (startCancelled_) break;
            if (previous != 0 && e.field != previous) streaming_.SetSingleField(false);
            previous = e.field;
            // Fields above 6 count as the field 6 lower, so 9 counts as 3. Fields 3 and 4 make
            // pair value 1 and fields 5 and 6 make 2; for example, fields 3, 4 and 11 give 1,
            // since 6 is missing.
            const int f = e.field > 6 ? e.field - 6 : e.field;
            s = s || f == 3;
            a = a || f == 4;
            t = t || f == 5;
            r = r || f == 6;
        }
        // The list is locked and streaming begins when the loop reaches row first, so the run can
        // start while later rows are still compiling.
        if (row == first) {
            buttons_.SetLoadClearEnabled(false);
            streaming_.SetTimerEnabled(true);
            emit list_.focusRunListRequested();
        }
    }
    if (!startCancelled_ && listSeconds > 0)
        doors_.Log().Write("   Run list: " + CycleTimeText(listSeconds));
    doors_.Log().Write("GrayIfNotRed");
    if (startCancelled_) {
        streaming_.SetStartRow(0);
        emit changed();
        return std::nullopt;
    }
    // The pairs are sent by Start only after the whole loop ended without Stop.
    return (s && a ? 1 : 0) + (t && r ? 2 : 0);
}

void RunControl::Stop() {
    // Inside Start, Stop only marks the cancel; Start notices it at its next check and returns.
    if (Starting()) startCancelled_ = true;
    streaming_.Halt();
    if (list_.CheckList(false)) SetStartEnabled(true);
    SetStopEnabled(false);
    buttons_.SetLoadClearEnabled(true);
    // The station's side stops at once; a controller that does not answer is not waited for.
    doors_.ControlChar(control::AbortAll);
    // The alarm depends on whether the abort character reached the controller, yet the stop PLC
    // command is still sent quickly either way.
    const bool reached = doors_.LinkCallOk();
    doors_.SendQuick(Cmd::EnableStopPlc);
    if (!reached)
        doors_.RaiseAlarm("Stop: the controller could not be reached, so it was not told to stop.");
    emit jogStopRequested();
    // The list returns to row 1 with no row marked as running.
    list_.Cells().SetActive(1, ColProgram);
    list_.MarkRow(0);
    emit list_.focusRunListRequested();
    emit changed();
}

void RunControl::Hold() {
    // Toggles the hold: a reply of 1 sends SetHold(false), and any other reply sends
    // SetHold(true).
    doors_.Send(dialect::SetHold(LeadNum(doors_.Send(Cmd::HoldQuery)) != 1));
}

void RunControl::SetParkX(bool on) {
    // The buttons are updated first so that ParkingValue includes the new box: X on and Y off
    // sends 1, both on sends 3.
    buttons_.SetParkX(on);
    StorePreference("ParkX", on);
    doors_.Send(dialect::SetParking(ParkingValue()));
    emit list_.focusRunListRequested();
    emit changed();
}

void RunControl::SetParkY(bool on) {
    buttons_.SetParkY(on);
    StorePreference("ParkY", on);
    doors_.Send(dialect::SetParking(ParkingValue()));
    emit list_.focusRunListRequested();
    emit changed();
}

void RunControl::SetRunOnce(bool on) {
    buttons_.SetRunOnce(on);
    StorePreference("RunEachOnce", on);
    emit list_.focusRunListRequested();
    emit changed();
}

void RunControl::SetCorrectors(bool on) {
    // Unlike the parking and Run Each Once clicks, this one does not send the focus back to the
    // run list.
    buttons_.SetCorrectors(on);
    StorePreference("EnableCorrectors", on);
    doors_.Send(dialect::EnableCorrectors(on));
    emit changed();
}

void RunControl::CompileButton() {
    // compileBusy_ blocks Start for the whole Compile button run, questions included.
    compileBusy_ = true;
    emit changed();
    {
        PollPause pause(doors_);
        int row = list_.Cells().ActiveRow();
        // The entry the streaming is running is not compiled.
        if (list_.RunRow() > 0 && row == list_.RunRow()) {
            doors_.Message("This program currently executing.");
        } else {
            // An empty or invalid active row falls back to row 1, which is made active before the
            // question.
            if (row < 1 || Trim(list_.Cells().Text(row, ColProgram)).empty()) {
                row = 1;
                list_.Cells().SetActive(1, list_.Cells().ActiveCol());
                list_.Edited();
            }
            if (doors_.AskYesNo("Compile List entry " + NumText(double(row)) + " ? ", "Query")) {
                const RunEntry e = GetEntry(list_.Cells(), row);
                if (e.valid && !FileExists(e.source)) {
                    doors_.Message("Program file not found: " + e.source);
                } else if (e.valid) {
                    doors_.Log().Write("");
                    doors_.Log().Write("yellow");
                    compileEnabled_ = false;
                    emit changed();
                    doors_.Compiler().CompileProgram(e.source, e.field);
                    compileEnabled_ = true;
                    doors_.Log().Write("GrayIfNotRed");
                }
            }
        }
    }
    // After the pause ends, the message poll is switched on whatever its state was before.
    poll_.SetMessagePollEnabled(true);
    compileBusy_ = false;
    emit changed();
}

} // namespace kvn
