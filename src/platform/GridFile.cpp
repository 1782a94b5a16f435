/*
 * Converts between CSV text and a Grid's data cells: ParseCsv and FormatCsv handle the text, and
 * LoadGridFile and SaveGridFile map CSV rows and columns onto grid rows and columns counted from
 * 1. Headings are neither read nor written. Saving drops trailing empty cells and rows, and
 * loading clears every cell the file does not reach, so a save followed by a load gives back the
 * same texts.
 */
#include "platform/GridFile.h"

#include "platform/AtomicFile.h"

namespace kvn {

// RFC 4180, read leniently: a quote inside an unquoted cell is kept as a byte, text after
// a closing quote is appended to the cell, and an unterminated quoted cell runs to the end.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    size_t i = 0;
    const size_t n = text.size();
    bool rowOpen = false;
    while (i < n) {
        rowOpen = true;
        char ch = text[i];
        // A quote opens a quoted cell only at the start of a cell, and inside it "" stands for one
        // quote: "a""b",c gives the cells a"b and c.
        if (ch == '"' && cell.empty()) {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        cell.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell.push_back(text[i++]);
            }
            // After the closing quote the loop goes on with ordinary bytes, so any text up to the
            // next separator is appended to the cell.
            continue;
        }
        if (ch == ',') {
            row.push_back(std::move(cell));
            cell.clear();
            ++i;
            continue;
        }
        // A '\r' without a following '\n' is kept in the cell as a byte.
        if (ch == '\n' || (ch == '\r' && i + 1 < n && text[i + 1] == '\n')) {
            row.push_back(std::move(cell));
            cell.clear();
            rows.push_back(std::move(row));
            row.clear();
            rowOpen = false;
            i += ch == '\n' ? 1 : 2;
            continue;
        }
        cell.push_back(ch);
        ++i;
    }
    // rowOpen is false right after a newline, so a final newline adds no empty row, while "a,"
    // still ends with an empty second cell.
    if (rowOpen) {
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string FormatCsv(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out.push_back(',');
            const std::string& cell = row[c];
            // Only cells holding a comma, quote, CR or LF are quoted, which is enough for ParseCsv
            // to read every cell back unchanged.
            if (cell.find_first_of(",\"\r\n") == std::string::npos) {
                out += cell;
                continue;
            }
            out.push_back('"');
            for (char ch : cell) {
                if (ch == '"') out.push_back('"');
                out.push_back(ch);
            }
            out.push_back('"');
        }
        out.push_back('\n');
    }
    return out;
}

bool LoadGridFile(Grid& grid, const std::string& path) {
    auto data = ReadWholeFile(path);
    if (!data) return false;
    const auto rows = ParseCsv(*data);
    for (int r = 1; r <= grid.Rows(); ++r) {
        // Grid rows and columns beyond the file's are cleared, and file data beyond the grid's
        // size is ignored.
        const std::vector<std::string>* line =
            static_cast<size_t>(r) <= rows.size() ? &rows[static_cast<size_t>(r - 1)] : nullptr;
        for (int c = 1; c <= grid.Cols(); ++c) {
            // Only non-empty cells are cleared, so a cell that stays empty does not bump the
            // grid's revision.
            if (line && static_cast<size_t>(c) <= line->size())
                grid.SetText(r, c, (*line)[static_cast<size_t>(c - 1)]);
            else if (!grid.Text(r, c).empty())
                grid.SetText(r, c, std::string());
        }
    }
    return true;
}

bool SaveGridFile(const Grid& grid, const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    size_t usedRows = 0;
    for (int r = 1; r <= grid.Rows(); ++r) {
        std::vector<std::string> row;
        int last = 0;
        for (int c = 1; c <= grid.Cols(); ++c)
            if (!grid.Text(r, c).empty()) last = c;
        for (int c = 1; c <= last; ++c)
            row.push_back(grid.Text(r, c));
        // If only rows 1 and 3 have text, row 2 is kept as an empty line and every row after 3 is
        // dropped.
        if (last > 0) usedRows = static_cast<size_t>(r);
        rows.push_back(std::move(row));
    }
    rows.resize(usedRows);
    return WriteFileAtomic(path, FormatCsv(rows));
}

} // namespace kvn
