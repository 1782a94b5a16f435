// The set-up pages that talk to the controller: servo parameters, XY corrector tables and
// the terminal.
#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "platform/AtomicFile.h"
#include "platform/GridFile.h"
#include "setup/CorrectorTable.h"
#include "setup/SetupHost.h"
#include "setup/SetupPages.h"
#include "setup/Terminal.h"
#include "util/Numbers.h"

namespace kvn {

// ---- servo parameters ------------------------------------------------------------------------

void SetupPages::ServoCellChanged(int row, int col) {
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
    const bool streaming = host_.ToPmacTimerActive();
    host_.SetTimerMsgEnabled(false);
    host_.SetToPmacTimerEnabled(false);
    for (int m = 1; m <= kServoMotors; ++m)
        for (int r = 1; r <= kServoRows; ++r)
            servoPars_.SetText(r, m, Send(ServoVariable(m, r)));
    host_.SetTimerMsgEnabled(true);
    host_.SetToPmacTimerEnabled(streaming);
    emit changed();
}

void SetupPages::ServoFromDisk() {
    LoadGridFile(servoPars_, AppDir() + kServoGridFile);
    emit changed();
}

void SetupPages::ServoApply() {
    // A run in progress stops receiving lines here until the next Start.
    host_.SetTimerMsgEnabled(false);
    host_.SetToPmacTimerEnabled(false);
    for (int m = 1; m <= kServoMotors; ++m)
        for (int r = 1; r <= kServoRows; ++r)
            if (servoChanged_[r][m]) Send(ServoVariable(m, r) + "=" + servoPars_.Text(r, m));
    servoChanged_ = {};
    host_.SetTimerMsgEnabled(true);
    emit changed();
}

void SetupPages::ParmsLostFocus() {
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
        // Not while a program runs (coordinate system status, first word, bit 0).
        int word = 5;
        applyCorrEnabled_ = !host_.StatusBit(word, 1, 0);
    }
    emit changed();
}

void SetupPages::OffsetsShiftPressed() {
    intervalsVisible_ = true;
    emit changed();
}

void SetupPages::EnaCorrClick(bool on) {
    host_.SetEnaCorr(on);
}

void SetupPages::IntervalApply(int intervalCol, std::string_view intervalText) {
    FillInterval(xyCorr_, intervalCol, LeadNum(intervalText));
    emit changed();
}

bool SetupPages::ApplyCorrectorChanges() {
    const auto text = BuildCorrectorTable(xyCorr_, host_.Resolution(0), host_.Resolution(1));
    if (!text) return false;
    const std::string path = host_.FunPath() + kCorrectorTableFile;
    if (host_.FunPath().empty() || !WriteFileAtomic(path, *text)) {
        Message("Cannot write " + path, "Axis Correctors");
        return false;
    }
    host_.SetTimerMsgEnabled(false);
    host_.Stop();
    ControlChar(4);
    Download(path);
    host_.SetTimerMsgEnabled(true);
    return true;
}

void SetupPages::CorrectorsLostFocus() {
    SaveGridFile(xyCorr_, AppDir() + kCorrectorGridFile);
}

// ---- terminal ----------------------------------------------------------------------------------

void SetupPages::TerminalEnter() {
    const std::string reply = Send(pmTerm_.Text(pmTerm_.ActiveRow(), 1));
    WriteTerminalReply(pmTerm_, reply, host_.Link().Errors(), longMsg_);
    emit changed();
}

void SetupPages::ControlCharClick(int row) {
    if (row < 1 || row > kControlChars) return;
    longMsg_ = OneLineReply(ControlChar(row));
    emit changed();
}

} // namespace kvn
