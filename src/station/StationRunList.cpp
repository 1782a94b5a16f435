// The run list's operations on the station: completing a row from its program's header,
// checking the list, editing, and the named lists.
#include "language/ProgramHeader.h"
#include "controller/ControllerDialect.h"
#include "platform/AtomicFile.h"
#include "runlist/RunList.h"
#include "runlist/RunListFiles.h"
#include "station/PollPause.h"
#include "station/Station.h"
#include "util/GridCells.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

// A positive row means a program was loaded, so the count of rows passed over starts again at 0.
// Passing 0 removes the mark. runRow_ is what Delete, Clear, Compile and list loading check.
void Station::MarkRow(int p) {
    if (p > 0) rowsPassedOver_ = 0;
    runRow_ = p;
    RowMark(runList_, p, runOnce_);
    emit runListChanged();
}

// Row headings and field drop-downs belong to the rows' places, not to their contents.
void Station::RestoreRunListDecor() {
    // Column 0 holds the row number, so after an insert or delete every row is renumbered and
    // given the field list again.
    for (int r = 1; r <= runList_.Rows(); ++r) {
        runList_.SetText(r, 0, std::to_string(r));
        runList_.SetDropDownItems(r, ColField, FieldCodes());
    }
}

void Station::ReportBadFieldCodes() {
    const std::string notice = BadFieldNotice(runList_);
    // An empty notice means every field code was accepted.
    if (!notice.empty()) Message(notice + "\n\nThese rows are not run.", "Notice");
}

// Only valid rows are logged; invalid rows are counted silently. The count runs across consecutive
// rows without a load. On a 10-row list the eleventh consecutive skip stops the run, disables
// Start and returns true.
bool Station::RowPassedOver(int row, bool valid, const std::string& source) {
    if (valid) {
        log_.CmpMsg("RED");
        log_.CmpMsg("Program not found, row" + NumText(double(row)) + " skipped: " + source);
    }
    if (++rowsPassedOver_ <= runList_.Rows()) return false;
    // A whole round of the list without a program to load: nothing can run any more.
    stream_.LoadRequest = false;
    stream_.Streaming = false;
    Stop();
    SetStartEnabled(false);
    log_.CmpMsg("RED");
    log_.CmpMsg("No program of the list can be loaded: the run has stopped.");
    return true;
}

// The source vanished while its compiled file was awaited. The wait is dropped, the mark removed
// and the row counted as passed over. LoadRow then moves on with wrap-around: on 10 rows, 4
// becomes 5 and 10 becomes 1.
Station::LoadOutcome Station::SkipVanishedEntry() {
    StreamState& s = stream_;
    s.WaitingForCompiled = false;
    MarkRow(0);
    if (RowPassedOver(s.LoadRow, true, loadingSource_)) return LoadOutcome::GaveUp;
    s.LoadRow = s.LoadRow % runList_.Rows() + 1;
    emit changed();
    return LoadOutcome::Waiting; // the next tick tries the following row
}

void Station::RunListEdited() {
    emit runListChanged();
}

// With ask false nothing is shown and only whether anything is runnable is returned. With ask true
// a notice turns into a Run-anyway question.
bool Station::CheckList(bool ask) {
    const ListScan scan = ScanRunList(runList_, ask);
    if (!scan.found) {
        if (ask) Message(NothingToRunText(scan.notice), "Notice");
        return false;
    }
    if (ask && !scan.notice.empty()) return AskYesNo(RunAnywayText(scan.notice), "Notice");
    return true;
}

// Called on Enter, on leaving a cell, and from the message poll tick when an item is pending.
void Station::LoadItem() {
    const int row = runList_.ActiveRow();
    if (row < 1) return;
    // While the next row to load is the running row itself, the active row becomes both the next
    // row and the load row, so the operator chooses what follows.
    if (stream_.NextRow == runRow_) {
        stream_.NextRow = row;
        stream_.LoadRow = row;
    }
    // Editing the field cell of the next row announces that field to the controller once.
    // lastFieldSent_ keeps the same code from being sent twice in a row, and codes above 6 are
    // folded back by 6.
    if (runList_.ActiveCol() == ColField && row == stream_.NextRow) {
        const std::string code = Trim(runList_.Text(row, ColField));
        if (!code.empty()) {
            if (code == lastFieldSent_) return;
            int n = FieldNumberOf(code);
            if (n == 0) return; // not a field: nothing to announce
            if (n > 6) n -= 6;
            Send(Cmd::PrepareFieldAnnounce);
            Wait(0.5f);
            Send(dialect::AnnounceField(n));
            lastFieldSent_ = code;
            return;
        }
    }
    if (Trim(runList_.Text(row, ColProgram)).empty()) return;
    const std::string source = EntrySource(runList_, row);
    if (!FileExists(source)) return;
    const ProgramHeader h = ReadProgramHeader(source, HeaderReader::RunList);
    // A file whose header cannot be read has its program cell blanked, so the row does not count
    // as a program.
    if (!h.ok) {
        Message("Not a proper program file");
        runList_.SetText(row, ColProgram, "");
        emit runListChanged();
        return;
    }
    runList_.SetText(row, ColLength, h.length);
    runList_.SetText(row, ColWidth, h.width);
    runList_.SetText(row, ColThick, h.thickness);
    runList_.SetText(row, ColDescription, h.description);
    emit runListChanged();
    // Start is enabled only when no run can be stopped.
    if (!stopEnabled_) SetStartEnabled(true);
}

void Station::RowHeadingClicked(int row) {
    // Clicks outside rows 1 to Rows() are ignored; the 0.1 s wait comes before the program dialog
    // opens.
    if (row < 1 || row > runList_.Rows()) return;
    runList_.SetActive(row, ColPath);
    emit runListChanged();
    Wait(0.1f);
    emit programDialogRequested();
}

void Station::EnterKeyDown() {
    if (runList_.Text(runList_.ActiveRow(), ColPath).empty()) emit programDialogRequested();
}

void Station::EnterKeyPress() {
    LoadItem();
}

void Station::CellLeft() {
    LoadItem();
}

void Station::DeleteKey(bool shift) {
    if (shift) {
        // Shift+Delete clears the whole list, with ClearButton's own checks and question.
        ClearButton();
        return;
    }
    const int row = runList_.ActiveRow();
    if (row < 1) return;
    if (row == runRow_) {
        Message("This program currently executing.");
        return;
    }
    if (!AskYesNo("Delete this entry? ", "Query")) return;
    // A loaded entry is only blanked, so that the rows below keep their places.
    if (!runList_.Text(row, ColWidth).empty())
        runList_.ClearRow(row);
    else
        runList_.DeleteRow(row);
    // Rows may have shifted, so headings and drop-downs are rebuilt.
    RestoreRunListDecor();
    emit runListChanged();
}

void Station::InsertKey() {
    const int row = runList_.ActiveRow();
    if (row < 1) return;
    // The new row goes in at the active row.
    runList_.InsertRow(row);
    RestoreRunListDecor();
    emit runListChanged();
}

void Station::ClearButton() {
    if (runRow_ > 0) {
        Message("Cannot Clear while Program is Running.");
        return;
    }
    if (!AskYesNo("Clear all entries? ", "Query")) return;
    // Start is disabled because an emptied list has nothing to run.
    SetStartEnabled(false);
    runList_.ClearData();
    emit runListChanged();
}

std::vector<std::string> Station::RunListNames() const {
    return ListRunLists(rListPath_);
}

bool Station::LoadNamedList(const std::string& name) {
    // Loading over a running list would blank the executing row and enable Start.
    if (!loadClearEnabled_ || starting_ || runRow_ > 0) {
        Message("Cannot Load while Program is Running.");
        return false;
    }
    // A returned value is error text; nothing returned means the list was loaded.
    if (const auto err = LoadRunList(runList_, rListPath_, name)) {
        Message(*err);
        return false;
    }
    RestoreRunListDecor();
    lstName_ = name;
    emit runListChanged();
    SetStartEnabled(true);
    emit changed();
    // Invalid field codes are reported after loading; those rows are not run.
    ReportBadFieldCodes();
    return true;
}

bool Station::SaveNamedList(const std::string& name) {
    if (const auto err = SaveRunList(runList_, rListPath_, name)) {
        Message(*err);
        return false;
    }
    lstName_ = name;
    emit changed();
    return true;
}

// Returns how many lists were deleted, or 0 when none were named or the operator declined.
int Station::DeleteNamedLists(const std::vector<std::string>& names) {
    if (names.empty()) return 0;
    if (!AskYesNo("Delete this List?", "List Querry")) return 0;
    return DeleteRunLists(rListPath_, names);
}

} // namespace kvn
