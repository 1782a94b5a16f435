#include "station/MessageDefs.h"

#include <vector>

#include "platform/FieldSplitter.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

SysMsgDef ParseSysMsgDef(std::string_view value) {
    FieldSplitter f(value, ",");
    SysMsgDef d;
    d.word = static_cast<int>(LeadNum(f.Field(1)));
    d.half = static_cast<int>(LeadNum(f.Field(2)));
    d.bit = static_cast<int>(LeadNum(f.Field(3)));
    d.text = Trim(f.Field(4));
    return d;
}

MachineMessageDefs ParseIoDefinitions(std::string_view text) {
    MachineMessageDefs d;
    bool header = false;
    for (const std::string& line : TrimmedLines(text)) {
        if (!header) {
            const auto at = Upper(line).find("IO DEFS");
            if (at == std::string::npos || at == 0) continue;
            header = true;
            FieldSplitter nums(line.size() > 8 ? TrimLeft(std::string_view(line).substr(8)) : "",
                               ",");
            d.inputBase = static_cast<int>(LeadNum(nums.Field(1)));
            d.outputBase = static_cast<int>(LeadNum(nums.Field(2)));
            d.messageBase = static_cast<int>(LeadNum(nums.Field(3)));
            continue;
        }
        if (line.empty() || line[0] != '#') continue;
        const std::string rest = line.size() > 7 ? TrimLeft(std::string_view(line).substr(7)) : "";
        const auto blank = rest.find(' ');
        const std::string name = rest.substr(0, blank);
        const std::string addr = blank == std::string::npos ? "" : Trim(rest.substr(blank));
        if (name.empty()) continue;
        const int index =
            static_cast<int>(LeadNum(addr.size() > 1 ? std::string_view(addr).substr(1) : "")) -
            d.messageBase;
        // The panel has 24 cells and M5 is read as 24 bits: other indices have no place.
        if (index < 0 || index >= 24) continue;
        std::string shown = name;
        ReplaceAll(shown, "_", " ");
        d.names[static_cast<size_t>(index)] = shown;
        if (Upper(Trim(name)) == "RESTART") {
            d.rsAddr = addr;
            d.rsCol = MsgCol(index);
            d.rsRow = MsgRow(index);
        }
    }
    return d;
}

} // namespace kvn
