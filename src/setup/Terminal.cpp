#include "setup/Terminal.h"

#include <utility>
#include <vector>

#include "controller/ControllerLink.h"
#include "setup/ControllerErrors.h"

namespace kvn {

namespace {

constexpr char kAck = 6;
constexpr char kCr = 13;

std::vector<std::string> Pieces(const std::string& reply) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = reply.find(kCr, start);
        out.push_back(reply.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// A leading control character (the bell of an error reply, a line feed) is not shown; a sign
// or a point is part of the value.
std::string Shown(std::string piece) {
    if (!piece.empty() && piece[0] == kAck) return "OK";
    if (!piece.empty() && static_cast<unsigned char>(piece[0]) < 32) piece.erase(0, 1);
    return piece;
}

} // namespace

Grid MakeTerminalGrid() {
    return Grid(kTerminalRows, 1);
}

Grid MakeControlCharGrid() {
    Grid g(kControlChars, 1);
    const std::pair<int, const char*> names[] = {{1, "Abort All Programs"},
                                                 {2, "Status All Motors"},
                                                 {3, "Coordinate Sys Status"},
                                                 {4, "Disable All PLC Progs."},
                                                 {5, "Config Add Bin"},
                                                 {6, "Following Errors"},
                                                 {7, "Global Status"},
                                                 {8, "Backspace"},
                                                 {9, "Repeat Last Cmd."},
                                                 {11, "Kill All Motors"},
                                                 {13, "Carriage Return"},
                                                 {15, "Feed Hold"},
                                                 {16, "Positions"},
                                                 {17, "Quit Motion Progs."},
                                                 {18, "Start Motion Progs."},
                                                 {19, "Step Motion Progs."},
                                                 {20, "Toggle Serial Port Duplex"},
                                                 {22, "Velocities"},
                                                 {23, "Take Cmd From DPR"},
                                                 {24, "Cancel Communications"},
                                                 {25, "Last Command"},
                                                 {26, "Serial Port Mode"}};
    for (auto [row, text] : names)
        g.SetText(row, 1, text);
    return g;
}

namespace {

// The row below the active one; on the last row the sheet moves up one row instead, so the
// session goes on (the oldest row is dropped).
int NextRow(Grid& term) {
    if (term.ActiveRow() < term.Rows()) return term.ActiveRow() + 1;
    term.DeleteRow(1);
    return term.Rows();
}

} // namespace

void WriteTerminalReply(Grid& term, const std::string& reply, PmacErrorState& errors,
                        std::string& longMsg) {
    // A time-out or a lost connection may bring no reply at all; its error still shows.
    const bool errorOnly = reply.empty() && errors.PmacErrNum != 0;
    for (const std::string& piece : Pieces(reply)) {
        if (piece.empty() && !errorOnly) break;
        const int row = NextRow(term);
        term.SetActive(row, term.ActiveCol());
        if (errors.PmacErrNum != 0) {
            const std::string text = PendingErrorText(errors);
            term.SetText(row, 1, text);
            longMsg = text;
            errors.PmacError.clear();
            errors.PmacErrNum = 0;
        } else {
            term.SetText(row, 1, Shown(piece));
        }
    }
    // The next command goes into an empty row of its own, under the reply.
    const int fresh = NextRow(term);
    term.SetActive(fresh, term.ActiveCol());
    term.SetText(fresh, 1, {});
}

std::string OneLineReply(const std::string& reply) {
    std::string line;
    for (const std::string& piece : Pieces(reply)) {
        if (piece.empty()) continue;
        std::string shown = Shown(piece);
        std::erase_if(shown, [](char c) { return static_cast<unsigned char>(c) < 32; });
        if (!line.empty()) line += "  ";
        line += shown;
    }
    return line;
}

} // namespace kvn
