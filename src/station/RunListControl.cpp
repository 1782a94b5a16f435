/*
 * Keeps the station's run-list grid and handles its editing: it completes a row from its program
 * file's header, announces a field code to the controller, renumbers rows after inserts and
 * deletes, and loads, saves and deletes named lists in the run-list directory. The streaming
 * shares runRow_ and nextRow_ through MarkRow and SetNextRow. While a row runs, deleting that row,
 * clearing the list and loading a named list are refused. Grid changes end with runListChanged so
 * the window can redraw.
 */
#include "station/RunListControl.h"

#include "controller/ControllerDialect.h"
#include "language/ProgramHeader.h"
#include "platform/AtomicFile.h"
#include "platform/GridFile.h"
#include "runlist/RunList.h"
#include "runlist/RunListFiles.h"
#include "station/RunButtons.h"
#include "station/StationDoors.h"
#include "util/GridCells.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

// doors and buttons are held by reference and must outlive this object.
RunListControl::RunListControl(StationDoors& doors, RunButtons& buttons, QObject* parent)
    : QObject(parent), doors_(doors), buttons_(buttons), runList_(MakeRunListGrid()) {}

void RunListControl::LoadLast() {
    // Without a run-list directory the grid stays as it is, yet its decor is restored and the
    // change announced all the same.
    if (!doors_.RListPath().empty()) LoadGridFile(runList_, doors_.RListPath() + kLastListName);
    RestoreDecor();
    emit runListChanged();
}

void RunListControl::SaveLast() {
    if (!doors_.RListPath().empty()) SaveGridFile(runList_, doors_.RListPath() + kLastListName);
}

void RunListControl::MarkRow(int row) {
    runRow_ = row;
    RowMark(runList_, row, buttons_.RunOnce());
    emit runListChanged();
}

// Row headings and field drop-downs belong to the rows' places, not to their contents.
void RunListControl::RestoreDecor() {
    // Row 0 is the heading row, so numbering starts at 1; after an insert or delete the numbers
    // follow the new places.
    for (int r = 1; r <= runList_.Rows(); ++r) {
        runList_.SetText(r, 0, std::to_string(r));
        runList_.SetDropDownItems(r, ColField, FieldCodes());
    }
}

void RunListControl::ReportBadFieldCodes() {
    const std::string notice = BadFieldNotice(runList_);
    if (!notice.empty()) doors_.Message(notice + "\n\nThese rows are not run.", "Notice");
}

void RunListControl::Edited() {
    emit runListChanged();
}

bool RunListControl::CheckList(bool ask) {
    // With ask false the check is silent: no message and no question.
    const ListScan scan = ScanRunList(runList_, ask);
    if (!scan.found) {
        if (ask) doors_.Message(NothingToRunText(scan.notice), "Notice");
        return false;
    }
    if (ask && !scan.notice.empty()) return doors_.AskYesNo(RunAnywayText(scan.notice), "Notice");
    return true;
}

void RunListControl::LoadItem() {
    const int row = runList_.ActiveRow();
    if (row < 1) return;
    // The active row changed while runRow_ runs: the streaming loads it next if it was about
    // to load the row after the running one.
    if (nextRow_ == runRow_) {
        nextRow_ = row;
        emit nextRowChosen(row);
    }
    // Leaving the Field cell of the next row announces its field to the controller instead of
    // reading the header.
    if (runList_.ActiveCol() == ColField && row == nextRow_) {
        const std::string code = Trim(runList_.Text(row, ColField));
        if (!code.empty()) {
            // A code already announced is not sent twice, and the header is not read either.
            if (code == lastFieldSent_) return;
            int n = FieldNumberOf(code);
            if (n == 0) return; // not a field: nothing to announce
            // Numbers above 6 are sent less 6: field 9 goes out as 3.
            if (n > 6) n -= 6;
            // The prepare command goes first, half a second ahead of the announcement.
            doors_.Send(Cmd::PrepareFieldAnnounce);
            Wait(0.5f);
            doors_.Send(dialect::AnnounceField(n));
            lastFieldSent_ = code;
            return;
        }
    }
    // An empty Program cell or a missing file leaves the row untouched.
    if (Trim(runList_.Text(row, ColProgram)).empty()) return;
    const std::string source = EntrySource(runList_, row);
    if (!FileExists(source)) return;
    const ProgramHeader h = ReadProgramHeader(source, HeaderReader::RunList);
    if (!h.ok) {
        doors_.Message("Not a proper program file");
        runList_.SetText(row, ColProgram, "");
        emit runListChanged();
        return;
    }
    runList_.SetText(row, ColLength, h.length);
    runList_.SetText(row, ColWidth, h.width);
    runList_.SetText(row, ColThick, h.thickness);
    runList_.SetText(row, ColDescription, h.description);
    emit runListChanged();
    // A completed row makes Start available only while no run is on.
    if (!buttons_.StopEnabled()) buttons_.SetStartEnabled(true);
}

void RunListControl::LoadPendingItem() {
    if (!itemPending_) return;
    LoadItem();
    // The flag is cleared after the load, whether or not LoadItem changed the row.
    itemPending_ = false;
}

void RunListControl::RowHeadingClicked(int row) {
    if (row < 1 || row > runList_.Rows()) return;
    // The Path cell is made active first, so the dialog, which works on the active row, gets the
    // clicked row.
    runList_.SetActive(row, ColPath);
    emit runListChanged();
    Wait(0.1f);
    emit programDialogRequested();
}

void RunListControl::EnterKeyDown() {
    if (runList_.Text(runList_.ActiveRow(), ColPath).empty()) emit programDialogRequested();
}

void RunListControl::EnterKeyPress() {
    LoadItem();
}

void RunListControl::CellLeft() {
    LoadItem();
}

void RunListControl::DeleteKey(bool shift) {
    // Shift+Delete clears the whole list, with ClearButton's own checks.
    if (shift) {
        ClearButton();
        return;
    }
    const int row = runList_.ActiveRow();
    if (row < 1) return;
    // Only the running row is protected; other rows can be deleted during a run.
    if (row == runRow_) {
        doors_.Message("This program currently executing.");
        return;
    }
    if (!doors_.AskYesNo("Delete this entry? ", "Query")) return;
    // A loaded entry is only blanked, so that the rows below keep their places.
    if (!runList_.Text(row, ColWidth).empty())
        runList_.ClearRow(row);
    else
        runList_.DeleteRow(row);
    // Either way the rows' places may have changed, so numbers and drop-downs are written again.
    RestoreDecor();
    emit runListChanged();
}

void RunListControl::InsertKey() {
    const int row = runList_.ActiveRow();
    if (row < 1) return;
    runList_.InsertRow(row);
    RestoreDecor();
    emit runListChanged();
}

void RunListControl::ClearButton() {
    if (runRow_ > 0) {
        doors_.Message("Cannot Clear while Program is Running.");
        return;
    }
    if (!doors_.AskYesNo("Clear all entries? ", "Query")) return;
    buttons_.SetStartEnabled(false);
    runList_.ClearData();
    emit runListChanged();
}

std::vector<std::string> RunListControl::Names() const {
    return ListRunLists(doors_.RListPath());
}

bool RunListControl::LoadNamed(const std::string& name) {
    // Loading over a running list would blank the executing row and enable Start.
    if (buttons_.ListLocked() || runRow_ > 0) {
        doors_.Message("Cannot Load while Program is Running.");
        return false;
    }
    if (const auto err = LoadRunList(runList_, doors_.RListPath(), name)) {
        doors_.Message(*err);
        return false;
    }
    RestoreDecor();
    lstName_ = name;
    emit runListChanged();
    // A loaded list enables Start; rows with bad field codes are then named.
    buttons_.SetStartEnabled(true);
    emit changed();
    ReportBadFieldCodes();
    return true;
}

bool RunListControl::SaveNamed(const std::string& name) {
    if (const auto err = SaveRunList(runList_, doors_.RListPath(), name)) {
        doors_.Message(*err);
        return false;
    }
    lstName_ = name;
    emit changed();
    return true;
}

int RunListControl::DeleteNamed(const std::vector<std::string>& names) {
    // An empty selection returns 0 without asking.
    if (names.empty()) return 0;
    if (!doors_.AskYesNo("Delete this List?", "List Querry")) return 0;
    return DeleteRunLists(doors_.RListPath(), names);
}

} // namespace kvn
