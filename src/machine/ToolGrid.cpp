/*
 * Builds the 99-row tool grid and reads it into a ToolTable whose entry n is row n. It also
 * provides the grid's editing aids: copying the active cell from the row above or below,
 * optionally shifted by 32, and relabelling columns 6 to 9 by the kind text being typed. The kind
 * comes from the first letter of column 1. The horizontal kinds are split by the word DRILL and by
 * comparing columns 7 and 9.
 */
#include "machine/ToolGrid.h"

#include "platform/GridFile.h"
#include "util/GridCells.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

Grid MakeToolGrid() {
    Grid grid(kToolGridRows, kToolGridCols);
    const char* headings[] = {"Kind", "X", "Y", "Z", "Diameter", "", "", "", ""};
    for (int c = 1; c <= kToolGridCols; ++c)
        grid.SetText(0, c, headings[c - 1]);
    // Row headings are the row numbers, which are also the tool numbers in the table.
    for (int r = 1; r <= kToolGridRows; ++r)
        grid.SetText(r, 0, std::to_string(r));
    return grid;
}

int ToolKindOf(std::string_view kindText, double lenPlusX, double lenPlusY) {
    // Upper-casing lets "v" and "V" match alike. An empty text gives -1 and ends the table.
    const std::string k = Upper(kindText);
    if (k.empty()) return -1;
    switch (k.front()) {
    case 'V':
        return kBlindDrill;
    case 'T':
        return kThroughDrill;
    case 'G':
        return kGrooveSaw;
    case 'R':
        return kVerticalRouter;
    case 'N':
        return kNoTool;
    case 'H': {
        const bool drill = k.find("DRILL") != std::string::npos;
        // A tie goes to the Y kind. "HOR DRILL" with columns 7 and 9 at 300 and 0 gives
        // kHorizontalDrillX; at 0 and 0 it gives kHorizontalDrillY.
        const bool alongX = lenPlusX > lenPlusY;
        return drill ? (alongX ? kHorizontalDrillX : kHorizontalDrillY)
                     : (alongX ? kHorizontalRouterX : kHorizontalRouterY);
    }
    default:
        return -1;
    }
}

ToolTable ToolTableFromGrid(const Grid& grid) {
    // Entry 0 is the default all-zero record, so row n lands at index n.
    ToolTable table(1);
    for (int n = 1; n <= grid.Rows(); ++n) {
        ToolRec rec;
        rec.XOffset = LeadNum(grid.Text(n, 2));
        rec.YOffset = LeadNum(grid.Text(n, 3));
        rec.ZOffset = LeadNum(grid.Text(n, 4));
        rec.Diameter = LeadNum(grid.Text(n, 5));
        rec.C6 = LeadNum(grid.Text(n, 6));
        rec.C7 = LeadNum(grid.Text(n, 7));
        rec.C8 = LeadNum(grid.Text(n, 8));
        rec.C9 = LeadNum(grid.Text(n, 9));
        const int kind = ToolKindOf(grid.Text(n, 1), rec.C7, rec.C9);
        // The ending row is kept as a kind-0 entry before the loop stops. With no ending row, all
        // 99 rows load.
        rec.ToolKind = kind < 0 ? 0 : kind;
        table.push_back(rec);
        if (kind < 0) break;
    }
    return table;
}

ToolTable LoadToolTable(Grid& grid, const std::string& path) {
    LoadGridFile(grid, path);
    return ToolTableFromGrid(grid);
}

const char* ToolCopyCaption(ToolCopy command) {
    switch (command) {
    case ToolCopy::FromAbove:
        return "Copy From Above";
    case ToolCopy::FromBelow:
        return "Copy From Below";
    case ToolCopy::FromAbovePlus32:
        return "Copy From Above + 32";
    case ToolCopy::FromBelowPlus32:
        return "Copy From Below + 32";
    case ToolCopy::FromAboveMinus32:
        return "Copy From Above - 32";
    case ToolCopy::FromBelowMinus32:
        return "Copy From Below - 32";
    }
    return "";
}

bool ApplyToolCopy(Grid& grid, ToolCopy command) {
    const int r = grid.ActiveRow();
    const int c = grid.ActiveCol();
    const bool above = command == ToolCopy::FromAbove || command == ToolCopy::FromAbovePlus32 ||
                       command == ToolCopy::FromAboveMinus32;
    // Copying from above needs r of at least 2, and copying from below needs r + 1 below Rows().
    // Otherwise the cell is left as it is and false is returned.
    if (above ? r <= 1 : r + 1 >= grid.Rows()) return false;
    const int source = above ? r - 1 : r + 1;
    const std::string text = grid.Text(source, c);
    std::string value;
    switch (command) {
    case ToolCopy::FromAbove:
    case ToolCopy::FromBelow:
        value = text;
        break;
    case ToolCopy::FromAbovePlus32:
    case ToolCopy::FromBelowPlus32:
        // The source's leading number is shifted by 32; for example, 75 gives 107.
        value = NumTextTrim(LeadNum(text) + 32);
        break;
    case ToolCopy::FromAboveMinus32:
    case ToolCopy::FromBelowMinus32:
        value = NumTextTrim(LeadNum(text) - 32);
        break;
    }
    SetCell(grid, r, c, value);
    return true;
}

void ApplyToolHeadings(Grid& grid, std::string_view kindText, ToolPanels& panels) {
    const std::string k = Upper(kindText);
    const auto has = [&k](const char* word) { return k.find(word) != std::string::npos; };
    const auto headings = [&grid](const char* a, const char* b, const char* c, const char* d) {
        SetCell(grid, 0, 6, a);
        SetCell(grid, 0, 7, b);
        SetCell(grid, 0, 8, c);
        SetCell(grid, 0, 9, d);
    };
    // HOR is tested first, so a text holding both HOR and ROU counts as horizontal.
    if (has("HOR")) {
        headings("Len -X", "Len +X", "Len -Y", "Len +Y");
        panels.drilling = has("DRILL");
        panels.routing = !panels.drilling;
    } else if (has("VER") || has("THR")) {
        headings("Bits in X", "Bits in Y", "Pitch", "  ");
    } else if (has("GRO")) {
        headings("Groove X", "Groove Y", "  ", "  ");
    } else if (has("ROU")) {
        headings("Mirror", "  ", "  ", "  ");
    }
    // Texts of one or two letters, such as "H" or "HO" while typing, keep the panels as they are.
    // Longer texts without HOR hide both panels.
    if (k.size() > 2 && !has("HOR")) panels = ToolPanels{};
}

} // namespace kvn
