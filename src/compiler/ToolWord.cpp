/*
 * Turns a statement's T word into a list of two-digit spindle numbers, then into controller mask
 * words and a checked first tool. SpindleList rewrites the statement's commas to T. It reads
 * either one packed T text or one number per T piece, and ExpandRanges fills in dash ranges.
 * SpindleMask sums a power of two per spindle within groups of 24. CheckToolWord tests the first
 * spindle against the tool table, and ReadToolWord logs its warning.
 */
#include "compiler/ToolWord.h"

#include <cmath>

#include "language/Words.h"
#include "log/CompileStatusLog.h"
#include "platform/FieldSplitter.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

namespace {

// A stop for the text of a single T word: a letter, or a parameter word's marker (which
// stands for the word "R5n=").
bool EndsToolText(char c) {
    return IsUpperLetter(c) || IsMarker(c);
}

std::string LastTwo(const std::string& s) {
    return s.size() <= 2 ? s : s.substr(s.size() - 2);
}

int PairValue(std::string_view pair) {
    return RoundInt(LeadNum(pair));
}

// Each "-" (read as "|") stands for the numbers between the two-digit numbers around it.
// One pass: the text before a bar is everything produced so far.
void ExpandRanges(std::string& list) {
    // For example, "01-05" gives a=1, taken from the last two characters already produced, and
    // b=5. It adds 02, 03 and 04, then copies "05", giving "0102030405". "05-02" counts down
    // instead, and adjacent ends such as "01-02" add nothing between them.
    if (list.find('-') == std::string::npos) return;
    std::string out;
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] != '-') {
            out.push_back(list[i]);
            continue;
        }
        const int a = PairValue(LastTwo(out));
        std::string after = list.substr(i + 1, 2);
        for (char& c : after)
            if (c == '-') c = '|';
        const int b = PairValue(after);
        if (a < b) {
            for (int n = a + 1; n <= b - 1; ++n)
                out += LastTwo("0" + std::to_string(n));
        } else {
            for (int n = a - 1; n >= b + 1; --n)
                out += LastTwo("0" + std::to_string(n));
        }
    }
    list = std::move(out);
}

} // namespace

std::string SpindleList(std::string& statement) {
    for (char& c : statement)
        if (c == ',') c = 'T';
    // One T gives two fields, the empty text before it and the text after; "T1,2,13" becomes
    // "T1T2T13", whose fields 2 to 4 give "01", "02" and "13", so the list is "010213".
    FieldSplitter pieces(statement, "T");
    std::string list;
    if (pieces.Count() == 2) {
        const std::string_view after = pieces.Field(2);
        size_t end = 0;
        while (end < after.size() && !EndsToolText(after[end]))
            ++end;
        // Blanks around the number are not part of it ("T12 F5" names tool 12).
        list = Trim(after.substr(0, end));
        // A packed text longer than two characters loses its first two: "T010203" gives "0203",
        // while "T12" keeps "12".
        if (list.size() > 2) list.erase(0, 2);
    } else if (pieces.Count() > 2) {
        for (int k = 2; k <= pieces.Count(); ++k)
            list += LastTwo("00" + RemoveBlanks(NumText(LeadNum(pieces.Field(k)))));
    }
    ExpandRanges(list);
    return list;
}

std::string SpindleMask(const std::string& list) {
    std::string padded = list.size() == 1 ? "0" + list : list;
    double groups[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < padded.size(); i += 2) {
        const int n = PairValue(std::string_view(padded).substr(i, 2));
        // For example, "0103" gives A = 2^0 + 2^2 = 5 and so "A5", while spindle 25 gives "B1".
        // Numbers of 97 and over add nothing.
        if (n < 97)
            groups[n <= 24   ? 0
                   : n <= 48 ? 1
                   : n <= 72 ? 2
                             : 3] += std::pow(2.0, n <= 24   ? n - 1
                                                   : n <= 48 ? n - 25
                                                   : n <= 72 ? n - 49
                                                             : n - 73);
    }
    std::string text;
    const char letters[4] = {'A', 'B', 'C', 'D'};
    for (int g = 0; g < 4; ++g) {
        const double value = std::nearbyint(groups[g]);
        if (value != 0) text += letters[g] + NumTextTrim(value);
    }
    return text;
}

ToolWord CheckToolWord(const std::string& list, const ToolTable& tools, std::string& warning) {
    ToolWord word;
    word.text = SpindleMask(list);
    const std::string padded = list.size() == 1 ? "0" + list : list;
    word.tool = PairValue(std::string_view(padded).substr(0, 2));
    const int highest = static_cast<int>(tools.size()) - 1;
    // The warning is cleared first, so after the call it holds only this call's message. A first
    // spindle beyond the table's last index, a negative one or one of kind kNoTool all give tool
    // 0.
    warning.clear();
    if (word.tool > highest) {
        warning =
            "   WARNING: Tool #" + NumText(static_cast<double>(word.tool)) + " not on machine.";
        word.tool = 0;
    } else if (word.tool < 0 || tools[static_cast<size_t>(word.tool)].ToolKind == kNoTool) {
        warning = "   WARNING: Tool #" + NumText(static_cast<double>(word.tool)) + " not used.";
        word.tool = 0;
    }
    return word;
}

ToolWord ReadToolWord(std::string& statement, const ToolTable& tools, CompileStatusLog& log) {
    std::string warning;
    const ToolWord word = CheckToolWord(SpindleList(statement), tools, warning);
    if (!warning.empty()) log.Write(warning);
    return word;
}

} // namespace kvn
