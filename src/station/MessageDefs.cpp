/*
 * Parses the definitions behind the two message panels: one system message from a comma-separated
 * value, and the machine-message names of an IO_Definitions text, placed in 24 cells by their bit
 * index relative to the header's third base.
 */
#include "station/MessageDefs.h"

#include <vector>

#include "manual/IoDefs.h"
#include "platform/FieldSplitter.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

SysMsgDef ParseSystemMessageDef(std::string_view value) {
    FieldSplitter f(value, ",");
    SysMsgDef d;
    d.word = static_cast<int>(LeadNum(f.Field(1)));
    d.half = static_cast<int>(LeadNum(f.Field(2)));
    d.bit = static_cast<int>(LeadNum(f.Field(3)));
    d.text = Trim(f.Field(4));
    return d;
}

MachineMessageDefs ParseIoDefinitions(std::string_view text) {
    const IoDefs io = ParseIoDefs(text, IoDefTabs::AsWritten);
    MachineMessageDefs d;
    d.inputBase = io.inBase;
    d.outputBase = io.outBase;
    d.messageBase = io.thirdBase;
    for (const IoDef& def : io.defs) {
        // Unnamed definitions are skipped, so their cells keep an empty name.
        if (def.name.empty()) continue;
        const std::string& addr = def.addr;
        // The address's first character is dropped and its number is taken relative to
        // messageBase. For example, with base 100, address number 107 gives index 7, which is
        // column 2, row 2.
        const int index =
            static_cast<int>(LeadNum(addr.size() > 1 ? std::string_view(addr).substr(1) : "")) -
            d.messageBase;
        // The panel has 24 cells and M5 is read as 24 bits: other indices have no place.
        if (index < 0 || index >= 24) continue;
        std::string shown = def.name;
        ReplaceAll(shown, "_", " ");
        d.names[static_cast<size_t>(index)] = shown;
        // The name is matched after trimming and in upper case. A later RESTART overwrites an
        // earlier one, and restartCol stays 0 when none fell in range.
        if (Upper(Trim(def.name)) == "RESTART") {
            d.restartAddress = addr;
            d.restartCol = MsgCol(index);
            d.restartRow = MsgRow(index);
        }
    }
    return d;
}

} // namespace kvn
