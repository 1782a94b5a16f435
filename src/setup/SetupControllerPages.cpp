// The set-up pages that talk to the controller: servo parameters, XY corrector tables and
// the terminal.
#include "config/Config.h"
#include "controller/ControllerDialect.h"
#include "controller/ControllerLink.h"
#include "platform/AtomicFile.h"
#include "platform/GridFile.h"
#include "setup/ControllerErrors.h"
#include "setup/CorrectorTable.h"
#include "setup/SetupHost.h"
#include "setup/SetupPages.h"
#include "setup/Terminal.h"
#include "util/Numbers.h"

#include <algorithm>

namespace kvn {

// ---- servo parameters ------------------------------------------------------------------------

void SetupPages::ServoCellChanged(int row, int col) {
    servosDirty_ = true;
    if (row >= 1 && row <= kServoRows && col >= 1 && col <= kServoMotors)
        servoChanged_[row][col] = true;
}

bool SetupPages::ServoChanged(int row, int col) const {
    return row >= 1 && row <= kServoRows && col >= 1 && col <= kServoMotors &&
           servoChanged_[row][col];
}

void SetupPages::ServoFromPmac() {
    // Nothing else may talk to the controller in between. The streaming timer runs again
    // only if it ran: switched on outside a run it would start feeding the rotary buffer.
    const bool streaming = host_.StreamingTimerActive();
    host_.SetMessagePollEnabled(false);
    host_.SetStreamingTimerEnabled(false);
    std::string refused;
    for (int m = 1; m <= kServoMotors; ++m) {
        for (int r = 1; r <= kServoRows; ++r) {
            const std::string query = ServoVariable(m, r);
            const std::string reply = Send(query);
            // An error reply is no value: the cell keeps what it held.
            const std::string line = RefusedLine(query, reply);
            if (line.empty())
                servoPars_.SetText(r, m, reply);
            else
                refused += line + "\n";
        }
    }
    servosDirty_ = true;
    host_.SetMessagePollEnabled(true);
    host_.SetStreamingTimerEnabled(streaming);
    emit changed();
    if (!refused.empty()) Message("The controller refused:\n\n" + refused, "Machine Servos");
}

void SetupPages::ServoFromDisk() {
    LoadGridFile(servoPars_, AppDir() + kServoGridFile);
    servosDirty_ = true;
    emit changed();
}

void SetupPages::ServoApply() {
    // A run in progress stops receiving lines here until the next Start.
    host_.SetMessagePollEnabled(false);
    host_.SetStreamingTimerEnabled(false);
    std::string refused;
    for (int m = 1; m <= kServoMotors; ++m) {
        for (int r = 1; r <= kServoRows; ++r) {
            if (!servoChanged_[r][m]) continue;
            const std::string command = ServoCommand(m, r, servoPars_.Text(r, m));
            const std::string line = RefusedLine(command, Send(command));
            if (!line.empty()) refused += line + "\n";
        }
    }
    servoChanged_ = {};
    host_.SetMessagePollEnabled(true);
    emit changed();
    if (!refused.empty()) Message("The controller refused:\n\n" + refused, "Machine Servos");
}

void SetupPages::ParmsLostFocus() {
    servosDirty_ = false;
    SaveGridFile(servoPars_, AppDir() + kServoGridFile);
    // An empty table (no "ServoPars" file yet) would replace every setting of the function
    // file with nothing.
    const std::string fun = host_.FunPath();
    if (fun.empty() || ServoTableEmpty(servoPars_)) return;
    if (!WriteFileAtomic(fun + kServoParametersFile, BuildServoParameters(servoPars_)))
        Message("Cannot write " + fun + kServoParametersFile, "Machine Servos");
}

// ---- XY corrector tables -------------------------------------------------------------------

void SetupPages::OffsetsGotFocus(OffsetsPage current) {
    intervalsVisible_ = false;
    OffsetsPageSelected(current);
}

void SetupPages::OffsetsPageSelected(OffsetsPage page) {
    if (page == OffsetsPage::AxisCorrectors) {
        // Not while a program runs.
        applyCorrEnabled_ = !host_.FlagOn(flags::ProgramRunning);
    }
    emit changed();
}

void SetupPages::OffsetsShiftPressed() {
    intervalsVisible_ = true;
    emit changed();
}

void SetupPages::EnaCorrClick(bool on) {
    host_.SetCorrectors(on);
}

bool SetupPages::IntervalApply(int intervalCol, std::string_view intervalText) {
    const auto interval = StrictNum(intervalText);
    if (!interval) {
        Message(*NumberRefusal(intervalText, false, {}),
                intervalCol == kColXInterval ? "X Interval" : "Y Interval");
        return false;
    }
    FillInterval(xyCorr_, intervalCol, *interval);
    correctorsDirty_ = true;
    emit changed();
    return true;
}

std::string SetupPages::IntervalStep(std::string_view intervalText, int step) {
    // The up-down moves by whole millimetres and stays within 1 to 100000; the decimals typed
    // stay as they are (12.5 goes to 13.5).
    const double v = std::clamp(LeadNum(intervalText) + step, 1.0, 100000.0);
    return NumTextTrim(v);
}

void SetupPages::CorrectorsChange() {
    correctorsDirty_ = true;
}

bool SetupPages::ApplyCorrectorChanges() {
    const auto text = BuildCorrectorTable(xyCorr_, host_.Resolution(0), host_.Resolution(1));
    if (!text) return false;
    const std::string path = host_.FunPath() + kCorrectorTableFile;
    if (host_.FunPath().empty() || !WriteFileAtomic(path, *text)) {
        Message("Cannot write " + path, "Axis Correctors");
        return false;
    }
    host_.SetMessagePollEnabled(false);
    host_.Stop();
    ControlChar(control::DisablePlcs);
    PmacErrorState& errors = host_.Link().Errors();
    const PmacErrorState before = errors;
    errors = {};
    Download(path);
    // A line of the table the controller did not take leaves its error pending.
    const auto refused = PendingControllerError(errors);
    errors = refused ? before : (errors.PmacErrNum ? errors : before);
    host_.SetMessagePollEnabled(true);
    if (refused)
        Message("The controller refused a line of " + std::string(kCorrectorTableFile) + ":\n\n" +
                    ControllerErrorText(*refused),
                "Axis Correctors");
    return true;
}

void SetupPages::CorrectorsLostFocus() {
    correctorsDirty_ = false;
    SaveGridFile(xyCorr_, AppDir() + kCorrectorGridFile);
}

void SetupPages::LimitsChange() {
    limitsDirty_ = true;
}

void SetupPages::LimitsLostFocus() {
    limitsDirty_ = false;
    host_.SendMachineLimits();
}

// ---- terminal ----------------------------------------------------------------------------------

void SetupPages::TerminalEnter() {
    const std::string reply = Send(pmTerm_.Text(pmTerm_.ActiveRow(), 1));
    WriteTerminalReply(pmTerm_, reply, host_.Link().Errors(), longMsg_);
    emit changed();
}

void SetupPages::ControlCharClick(int row) {
    if (row < 1 || row > kControlChars) return;
    const std::string reply = ControlChar(row);
    const std::string error = PendingErrorText(host_.Link().Errors());
    if (error.empty()) {
        longMsg_ = OneLineReply(reply);
    } else {
        longMsg_ = error;
        host_.Link().Errors() = {};
    }
    emit changed();
}

} // namespace kvn
