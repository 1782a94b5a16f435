/*
 * Turns a list file of the function directory into include lines. Each entry that is neither blank
 * nor a ';' comment becomes one line, with funDir prefixed unless the entry already holds a
 * separator.
 */
#include "setup/ControllerInit.h"

#include "controller/SetupCommands.h"
#include "platform/AtomicFile.h"
#include "util/Strings.h"

namespace kvn {

std::optional<IncludeList> BuildIncludeList(const std::string& funDir,
                                            const std::string& listName) {
    const auto content = ReadWholeFile(funDir + listName);
    if (!content) return std::nullopt;
    IncludeList out;
    std::string line;
    auto take = [&]() {
        const std::string t = Trim(line);
        line.clear();
        if (t.empty() || t[0] == ';') return;
        const bool hasDir = t.find('/') != std::string::npos || t.find('\\') != std::string::npos;
        const std::string full = hasDir ? t : funDir + t;
        out.text += dialect::IncludeFile(full) + "\r\n";
        ++out.files;
        // Matched in upper case; when several entries hold MOTORINI, the last one wins.
        if (Upper(t).find("MOTORINI") != std::string::npos) out.motorInit = full;
    };
    // CR and LF each end a line, so CR LF yields an empty line that take drops. The last take
    // picks up a final line that has no line end.
    for (char c : *content) {
        if (c == '\r' || c == '\n')
            take();
        else
            line += c;
    }
    take();
    return out;
}

} // namespace kvn
