// Run controls: Start, Stop, Hold, head parking, Run Each Once and the Compile button.
#include "config/Config.h"
#include "controller/ControllerDialect.h"
#include "platform/AtomicFile.h"
#include "platform/GridFile.h"
#include "runlist/RunList.h"
#include "runlist/RunListFiles.h"
#include "station/PollPause.h"
#include "station/Station.h"
#include "util/GridCells.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

// The homed mask is compared with 7 (three axis bits) when a Z axis is present and with 3 (two
// axis bits) when it is not.
bool Station::HomingComplete() const {
    return poll_->HomedMask() >= (zAxisPresent_ ? 7 : 3);
}

// Asked afresh each time. Start calls this just before its first HomingComplete test, so the
// homing target matches the machine as it is now. Any nonzero leading number in the reply counts
// as a Z axis.
void Station::CheckZAxis() {
    zAxisPresent_ = LeadNum(Send(Cmd::ZAxisActiveQuery)) != 0;
    emit changed();
}

void Station::Start() {
    emit releaseFreeAxesRequested();
    // Start lets events run (homing wait, compilation): a Start pressed meanwhile only
    // counts as the key that it is.
    if (btnComp_ || !startEnabled_ || starting_) return;
    starting_ = true;
    // Done's destructor clears starting_ on every return below. A Start cut short by CheckList,
    // the start-row question, the homing wait or a cancel therefore never leaves later Starts
    // locked out.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{starting_};
    // Stop sets this while starting_ is true. It is checked after each homing-wait pump and before
    // each compile row.
    startCancelled_ = false;
    // The list is saved as the last list before any check can abandon the start.
    if (!rListPath_.empty()) SaveGridFile(runList_, rListPath_ + kLastListName);
    // Cleared so that only a key pressed during the homing wait below aborts homing.
    keyPressed_ = 0;
    if (!CheckList(true)) return;
    // A previous Start whose homing wait was ended by a key leaves this set. The next press only
    // clears it and returns, so the operator must press Start once more.
    if (homingAborted_) {
        homingAborted_ = false;
        emit changed();
        return;
    }
    // An active row of 0 or less starts at row 1. A blank program cell also falls back to row 1
    // and scrolls the list there.
    int startRow = std::max(1, runList_.ActiveRow());
    if (TrimLeft(runList_.Text(startRow, ColProgram)).empty()) {
        startRow = 1;
        emit scrollRunListRequested(1);
    }
    Send(Cmd::AbortPrograms);
    Wait(0.1f);
    emit jogStopRequested();
    CheckZAxis();
    Send(Cmd::FullFeedOverride);
    // When homing is incomplete it is started here but waited for only after the start-row
    // question.
    if (!HomingComplete()) {
        ControlChar(1);
        ControlChar(4);
        Send(Cmd::AbortPrograms);
        Send(Cmd::StartHoming);
    }
    SendMachineLimits();
    // AskYesNoCancel gives 1 for Yes (keep startRow), 0 for No (start from row 1) and -1 for
    // Cancel (leave Start).
    if (startRow > 1) {
        const int answer = AskYesNoCancel("Start with item" + NumText(double(startRow)) + "   " +
                                              Trim(runList_.Text(startRow, ColProgram)) + " ?",
                                          "");
        if (answer < 0) return;
        if (answer == 0) startRow = 1;
    }
    // From here on the run is under way: Stop must be able to end it (the homing wait and the
    // compile loop let events run).
    SetStopEnabled(true);
    rowsPassedOver_ = 0;
    // PumpWait lets events run, so Stop can set startCancelled_ and a key can set keyPressed_. A
    // key aborts the controller's programs and sets homingAborted_ for the next Start.
    while (!HomingComplete()) {
        PumpWait();
        if (startCancelled_) return; // Stop has aborted the controller's programs
        if (keyPressed_ != 0) {
            Send(Cmd::AbortPrograms);
            homingAborted_ = true;
            SetStopEnabled(false);
            emit changed();
            return;
        }
    }
    // ToPmacTick picks this up as its LoadRow, then resets it to 0.
    stream_.StartRow = startRow;
    log_.CmpMsg("");
    log_.CmpMsg("yellow");
    // Stays true only while every valid row has the same field. previous = 0 means no valid row
    // has been seen yet.
    stream_.SingleField = true;
    bool s = false, a = false, t = false, r = false;
    int previous = 0;
    // Every valid row whose file exists is compiled, not only the rows from startRow on. On
    // reaching startRow the streaming timer is switched on, so that row can stream while later
    // rows are still compiling.
    for (int row = 1; row <= runList_.Rows(); ++row) {
        if (startCancelled_) break;
        const RunEntry e = GetEntry(runList_, row);
        if (e.valid) {
            if (FileExists(e.source)) CompileIfNeeded(e.source, e.field);
            if (previous != 0 && e.field != previous) stream_.SingleField = false;
            previous = e.field;
            // Codes 7 to 12 fold onto 1 to 6, for example 9 becomes 3; LoadStep reads codes of 7
            // and above as side 1.
            const int f = e.field > 6 ? e.field - 6 : e.field;
            s = s || f == 3;
            a = a || f == 4;
            t = t || f == 5;
            r = r || f == 6;
        }
        if (row == startRow) {
            SetLoadClearEnabled(false);
            SetToPmacTimerEnabled(true);
            emit focusRunListRequested();
        }
    }
    log_.CmpMsg("GrayIfNotRed");
    if (startCancelled_) {
        stream_.StartRow = 0;
        emit changed();
        return;
    }
    // Fields 3 and 4 both present add 1; fields 5 and 6 both present add 2. For example, rows with
    // fields 3, 4 and 5 give 1, and all four give 3.
    const int pairs = (s && a ? 1 : 0) + (t && r ? 2 : 0);
    Send(dialect::FieldPairs(pairs));
    emit changed();
}

void Station::Stop() {
    // starting_ is true only while Start is inside its homing wait or compile loop; this makes
    // Start return at its next check.
    if (starting_) startCancelled_ = true;
    SetToPmacTimerEnabled(false);
    stream_.WaitingForCompiled = false;
    stream_.LinkHeld = false;
    stream_.RotPending.clear();
    // CheckList(false) asks nothing: Start is re-enabled only if the list still holds something to
    // run.
    if (CheckList(false)) SetStartEnabled(true);
    SetStopEnabled(false);
    SetLoadClearEnabled(true);
    // The station's side stops at once; a controller that does not answer is not waited for.
    ControlChar(1);
    // LinkCallOk reports on the most recent link call, so it must be read straight after the
    // control character and before the next send.
    const bool reached = LinkCallOk();
    SendQuick(Cmd::EnableStopPlc);
    if (!reached)
        RaiseAlarm("Stop: the controller could not be reached, so it was not told to stop.");
    emit jogStopRequested();
    // The active cell goes back to row 1, and MarkRow(0) sets runRow_ to 0, which re-allows
    // Delete, Clear and list loading.
    runList_.SetActive(1, ColProgram);
    MarkRow(0);
    emit focusRunListRequested();
    emit changed();
}

void Station::Hold() {
    // SetHold gets true unless the hold query reads exactly 1, so each press flips the state; any
    // other reply asks for hold.
    Send(dialect::SetHold(LeadNum(Send(Cmd::HoldQuery)) != 1));
}

void Station::SetParkX(bool on) {
    parkX_ = on;
    // Stored as 1 or 0, then the parking value combining both axes is sent again; SetParkY does
    // the same for Y.
    WriteIni("Preferences", "ParkX", NumText(on ? 1.0 : 0.0));
    Send(dialect::SetParking(ParkingValue()));
    emit focusRunListRequested();
    emit changed();
}

void Station::SetParkY(bool on) {
    parkY_ = on;
    WriteIni("Preferences", "ParkY", NumText(on ? 1.0 : 0.0));
    Send(dialect::SetParking(ParkingValue()));
    emit focusRunListRequested();
    emit changed();
}

void Station::SetRunOnce(bool on) {
    // Only stored and saved here; MarkRow passes it to RowMark when marking rows.
    runOnce_ = on;
    WriteIni("Preferences", "RunEachOnce", NumText(on ? 1.0 : 0.0));
    emit focusRunListRequested();
    emit changed();
}

void Station::SetEnaCorr(bool on) {
    enaCorr_ = on;
    WriteIni("Preferences", "EnableCorrectors", NumText(on ? 1.0 : 0.0));
    Send(dialect::EnableCorrectors(on));
    emit changed();
}

void Station::CompileButton() {
    // While set, Start returns at once, so a run cannot begin during this compile.
    btnComp_ = true;
    emit changed();
    {
        PollPause pause(*this);
        int row = runList_.ActiveRow();
        // The row being streamed is never recompiled.
        if (runRow_ > 0 && row == runRow_) {
            Message("This program currently executing.");
        } else {
            // No active row or a blank program cell falls back to row 1, and the selection moves
            // there.
            if (row < 1 || Trim(runList_.Text(row, ColProgram)).empty()) {
                row = 1;
                runList_.SetActive(1, runList_.ActiveCol());
                emit runListChanged();
            }
            if (AskYesNo("Compile List entry " + NumText(double(row)) + " ? ", "Query")) {
                const RunEntry e = GetEntry(runList_, row);
                // A missing file is reported; an invalid entry is passed over without a message.
                if (e.valid && !FileExists(e.source)) {
                    Message("Program file not found: " + e.source);
                } else if (e.valid) {
                    log_.CmpMsg("");
                    log_.CmpMsg("yellow");
                    // Greys the Compile control during CompileProgram and brings it back
                    // afterwards.
                    compileEnabled_ = false;
                    emit changed();
                    CompileProgram(e.source, e.field);
                    compileEnabled_ = true;
                    log_.CmpMsg("GrayIfNotRed");
                }
            }
        }
    }
    // Runs after the pause's scope has ended, and switches the message poll timer on.
    poll_->SetTimerMsgEnabled(true);
    btnComp_ = false;
    emit changed();
}

} // namespace kvn
