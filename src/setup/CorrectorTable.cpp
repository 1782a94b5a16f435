#include "setup/CorrectorTable.h"

#include "controller/SetupCommands.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

Grid MakeCorrectorGrid() {
    Grid g(kCorrectorRows, 4);
    const char* headings[] = {"X Interval", "X Corr.", "Y Interval", "Y Corr."};
    for (int c = 1; c <= 4; ++c)
        g.SetText(0, c, headings[c - 1]);
    return g;
}

void FillInterval(Grid& xyCorr, int intervalCol, double interval) {
    for (int r = 1; r <= xyCorr.Rows(); ++r)
        xyCorr.SetText(r, intervalCol, NumText(interval * r));
}

int CorrectionCount(const Grid& xyCorr, int corrCol) {
    int n = 0;
    while (n < xyCorr.Rows() && !Trim(xyCorr.Text(n + 1, corrCol)).empty())
        ++n;
    return n;
}

namespace {

// "#m DEFINE COMP" with the count and the length, then one value per line. The length is
// the interval text of the last row; its blanks go, since a blank ends a controller command.
std::string CompTable(const Grid& g, int motor, int intervalCol, int corrCol, int count,
                      double resolution) {
    std::string t =
        dialect::DefineCompTable(motor, count, Trim(g.Text(count, intervalCol))) + "\r\n";
    for (int r = 1; r <= count; ++r)
        t += NumText(LeadNum(g.Text(r, corrCol)) * 16 * resolution) + "\r\n";
    return t;
}

} // namespace

std::optional<std::string> BuildCorrectorTable(const Grid& xyCorr, double xResolution,
                                               double yResolution) {
    const int nx = CorrectionCount(xyCorr, kColXCorr);
    const int ny = CorrectionCount(xyCorr, kColYCorr);
    const bool hasX = nx >= kMinCorrections, hasY = ny >= kMinCorrections;
    if (!hasX && !hasY) return std::nullopt;
    std::string text;
    for (const std::string& line : dialect::ClearCompTables())
        text += line + "\r\n";
    if (hasY) text += CompTable(xyCorr, 2, kColYInterval, kColYCorr, ny, yResolution);
    if (hasX) text += CompTable(xyCorr, 1, kColXInterval, kColXCorr, nx, xResolution) + "\r\n";
    text += "\r\n";
    return text;
}

} // namespace kvn
