/*
 * Turns the run-list grid's cells into runnable entries and operator notices. FieldNumberOf maps a
 * field code to a number, GetEntry and EntryProblem check a row's cells in turn, and ScanRunList
 * sweeps every row to decide whether anything can run and to gather the reasons other rows will
 * not. RowMark paints and locks the executing row; its locked Path cell is what RowLocked reads
 * and what run-once clearing relies on.
 */
#include "runlist/RunList.h"

#include "platform/AtomicFile.h"
#include "util/Numbers.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace kvn {

const std::vector<std::string>& FieldCodes() {
    // Built once on first use and shared by every row's drop-down.
    static const std::vector<std::string> codes{" ",  "S",  "A",  "T",  "R",  "N", "M",
                                                "FS", "FA", "FT", "FR", "FN", "FM"};
    return codes;
}

int FieldNumberOf(std::string_view code) {
    // The position of the code in this text, halved, is the field number; only whole codes
    // count, so that stray typed texts do not land on a field by accident.
    static constexpr std::string_view kCodes = "BNBMBSBABTBR FNFMFSFAFTFR";
    const std::string c = Trim(code);
    if (c.empty() || c.size() > 2) return 0;
    // Single letters that appear in kCodes only as prefixes, and the separating blank, are refused
    // before the search.
    if (c.size() == 1 && (c == "B" || c == "F" || c == " ")) return 0;
    // A two-letter code must start with F, so a pair spanning two one-letter codes, such as "NB",
    // can never match.
    if (c.size() == 2 && c[0] != 'F') return 0;
    const auto pos = kCodes.find(c);
    if (pos == std::string_view::npos) return 0;
    // find returns the first hit, so "N" at position 1 gives (1 + 1) / 2 = 1, "R" at 11 gives 6,
    // and "FN" at 13 gives 7.
    return static_cast<int>((pos + 1) / 2);
}

Grid MakeRunListGrid() {
    Grid g(kRunListRows, kRunListCols);
    static const char* const headings[] = {"Path",       "Program",    "Field",    "Description",
                                           "Length (X)", "Width  (Y)", "Thick (Z)"};
    // Row 0 holds the headings and column 0 the row numbers; data cells start at (1, 1).
    for (int c = 1; c <= kRunListCols; ++c)
        g.SetText(0, c, headings[c - 1]);
    for (int r = 1; r <= kRunListRows; ++r) {
        g.SetText(r, 0, std::to_string(r));
        g.SetDropDownItems(r, ColField, FieldCodes());
    }
    g.SetActive(1, 1);
    return g;
}

std::string EntrySource(const Grid& runList, int row) {
    const std::string& path = runList.Text(row, ColPath);
    // An empty Path cell gives the Program cell alone; otherwise only the path goes through
    // HostPath, and the program name is appended unchanged.
    if (path.empty()) return runList.Text(row, ColProgram);
    return AddBackslash(HostPath(path)) + runList.Text(row, ColProgram);
}

RunEntry GetEntry(const Grid& runList, int row) {
    RunEntry e;
    if (row < 1 || row > runList.Rows()) return e;
    if (Trim(runList.Text(row, ColField)).empty()) return e;
    if (Trim(runList.Text(row, ColProgram)).empty()) return e;
    // The Path cell is tested untrimmed, so a Path of blanks passes here while blank Field and
    // Program cells do not.
    if (runList.Text(row, ColPath).empty()) return e;
    e.field = FieldNumberOf(runList.Text(row, ColField));
    if (e.field == 0) return e;
    if (!ProgramNameProblem(runList.Text(row, ColProgram)).empty()) return e;
    e.source = EntrySource(runList, row);
    e.valid = true;
    return e;
}

std::string ProgramNameProblem(std::string_view name) {
    const std::string n = Trim(name);
    if (n.empty()) return "no program name";
    if (n == "." || n == "..") return "\"" + n + "\" is not a program name";
    if (n.find('/') != std::string::npos)
        return "the program name holds a \"/\", which would be read as a directory";
    for (char c : n)
        if (static_cast<unsigned char>(c) < 32 || c == '\x7F')
            return "the program name holds a control character";
    return {};
}

std::string EntryProblem(const Grid& runList, int row) {
    if (row < 1 || row > runList.Rows()) return {};
    const std::string program = Trim(runList.Text(row, ColProgram));
    // A row without a program reports no problem, so empty rows stay silent.
    if (program.empty()) return {};
    if (runList.Text(row, ColPath).empty()) return "no path";
    const std::string field = Trim(runList.Text(row, ColField));
    if (field.empty()) return "no field";
    if (FieldNumberOf(field) == 0) return "field code \"" + field + "\" not known";
    if (std::string why = ProgramNameProblem(runList.Text(row, ColProgram)); !why.empty())
        return why;
    if (!FileExists(EntrySource(runList, row))) return "program not found";
    return {};
}

bool RowLocked(const Grid& runList, int row) {
    return runList.Locked(row, ColPath);
}

void RowMark(Grid& runList, int p, bool runOnce) {
    for (int r = 1; r <= runList.Rows(); ++r) {
        const bool locked = RowLocked(runList, r);
        // The row still locked is the previously executing one, and with runOnce it is emptied
        // whenever a new row is marked.
        if (runOnce && locked && p > 0) runList.ClearRow(r);
        for (int c = 1; c <= runList.Cols(); ++c)
            runList.SetLocked(r, c, false);
        // Only column 1's colour is checked, and the whole row is repainted when it differs.
        if (runList.BackColour(r, 1) != colours::White) runList.SetRowBackColour(r, colours::White);
    }
    // A p outside the grid only unmarks, like 0.
    if (p > 0 && p <= runList.Rows()) {
        runList.SetRowBackColour(p, kRunRowColour);
        for (int c = 1; c <= runList.Cols(); ++c)
            runList.SetLocked(p, c, true);
        runList.SetActive(p, ColProgram);
    }
}

namespace {

bool HasProgramAndField(const Grid& runList, int row) {
    return !Trim(runList.Text(row, ColProgram)).empty() &&
           !Trim(runList.Text(row, ColField)).empty();
}

std::string RowLine(const Grid& runList, int row) {
    // Path and Program are joined as typed, with no separator added, after "#" and the row number.
    return "#" + NumText(double(row)) + "   " + runList.Text(row, ColPath) +
           runList.Text(row, ColProgram);
}

} // namespace

std::vector<int> BadFieldRows(const Grid& runList) {
    std::vector<int> rows;
    for (int r = 1; r <= runList.Rows(); ++r)
        if (HasProgramAndField(runList, r) && FieldNumberOf(runList.Text(r, ColField)) == 0)
            rows.push_back(r);
    return rows;
}

std::string BadFieldNotice(const Grid& runList) {
    std::string notice;
    for (int r : BadFieldRows(runList)) {
        // The heading goes before the first row only.
        notice += notice.empty() ? "Field code not known\n" : "";
        notice += "\n" + RowLine(runList, r) + "   \"" + Trim(runList.Text(r, ColField)) + "\"";
    }
    return notice;
}

ListScan ScanRunList(const Grid& runList, bool ask) {
    ListScan s;
    std::string missing, odd;
    for (int r = 1; r <= runList.Rows(); ++r) {
        // Rows lacking a program or a field are skipped silently, and rows with an unknown field
        // code are left for BadFieldNotice.
        if (!HasProgramAndField(runList, r)) continue;
        if (FieldNumberOf(runList.Text(r, ColField)) == 0) continue; // named below
        if (const std::string why = ProgramNameProblem(runList.Text(r, ColProgram)); !why.empty()) {
            if (ask) odd += "\n" + RowLine(runList, r) + ": " + why;
            continue;
        }
        if (FileExists(EntrySource(runList, r))) {
            s.found = true;
            // Without ask, one runnable entry is enough, so the scan stops there.
            if (!ask) break;
            continue;
        }
        // Every missing program is named now, not when the run reaches its row.
        if (ask)
            missing += (missing.empty() ? "At least one file not found\n" : "") +
                       std::string("\n") + RowLine(runList, r);
    }
    // The notice lists missing programs, then bad program names, then unknown field codes,
    // separated by blank lines, leaving out any empty group.
    if (ask) {
        const std::string bad = BadFieldNotice(runList);
        s.notice = missing;
        if (!odd.empty())
            s.notice +=
                (s.notice.empty() ? "" : "\n\n") + std::string("Not a program name\n") + odd;
        if (!bad.empty()) s.notice += (s.notice.empty() ? "" : "\n\n") + bad;
    }
    return s;
}

std::string NothingToRunText(const std::string& notice) {
    return "   Nothing to run...   \n\n" + notice;
}

std::string RunAnywayText(const std::string& notice) {
    return notice + "\n\n   ---RUN ANYWAY?---";
}

} // namespace kvn
