/*
 * Parses the IO definitions text into its header bases and a list of named definitions, and maps
 * an M-variable to a cell of the digital I/O panel. Lines before the first one that contains "IO
 * DEFS" somewhere past its first character are skipped. After that line, only lines starting with
 * '#' become definitions.
 */
#include "manual/IoDefs.h"

#include <algorithm>

#include "platform/FieldSplitter.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {
namespace {

// Returns an empty view when pos is at or past the end, where substr would throw.
std::string_view From(std::string_view s, size_t pos) {
    return pos < s.size() ? s.substr(pos) : std::string_view{};
}

// "M601", "m601->Y:$FFC2,8" or a bare number.
int MVarOf(std::string_view text) {
    // The number after the first M or m: "m601->Y:$FFC2,8" gives 601. Text without an M is read as
    // a number from its start.
    const size_t at = text.find_first_of("Mm");
    return static_cast<int>(LeadNum(at == std::string_view::npos ? text : From(text, at + 1)));
}

} // namespace

IoDefs ParseIoDefs(std::string_view text, IoDefTabs tabs) {
    IoDefs d;
    std::string plain(text);
    if (tabs == IoDefTabs::AsBlanks) std::replace(plain.begin(), plain.end(), '\t', ' ');
    for (const std::string& line : TrimmedLines(plain)) {
        if (!d.header) {
            const size_t at = Upper(line).find("IO DEFS");
            // A match at position 0 is rejected, so the header needs a leading character such as
            // ';'. Only the first accepted line is read as the header.
            if (at == std::string::npos || at == 0) continue;
            d.header = true;
            // The numbers start at the ninth character: ";IO DEFS 501,601".
            const FieldSplitter nums(TrimLeft(From(line, 8)), ",");
            d.inBase = static_cast<int>(LeadNum(nums.Field(1)));
            d.outBase = static_cast<int>(LeadNum(nums.Field(2)));
            d.thirdBase = static_cast<int>(LeadNum(nums.Field(3)));
            continue;
        }
        // Any line starting with '#' is taken as a define; its first seven characters are skipped
        // without being checked.
        if (line.empty() || line[0] != '#') continue;
        // "#define" is seven characters; the name and its variable follow.
        const std::string rest = TrimLeft(From(line, 7));
        const size_t blank = rest.find(' ');
        IoDef def;
        def.name = rest.substr(0, blank);
        // A line with only a name keeps mvar 0 and an empty addr.
        if (blank != std::string::npos) {
            def.mvar = MVarOf(TrimLeft(From(rest, blank + 1)));
            def.addr = Trim(rest.substr(blank));
        }
        d.defs.push_back(std::move(def));
    }
    return d;
}

int IoCellIndex(int m, int inBase, int outBase) {
    if (m == 0) return -1;
    // When both bases are the same, only the input match can apply.
    if (outBase == inBase) outBase = 0;
    int index = -1;
    // Matching is by hundreds: with bases 501 and 601, M601 gives 601 - 601 + 32 = 32 and M632
    // gives 63. M-variable 0 is never placed.
    if (m / 100 == inBase / 100)
        index = m - inBase;
    else if (m / 100 == outBase / 100)
        index = m - outBase + 32;
    // 96 cells: 32 inputs and 64 outputs.
    return index >= 0 && index < 96 ? index : -1;
}

} // namespace kvn
