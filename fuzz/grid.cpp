// The grid file reader: any bytes parse, and what it parsed formats and parses back to the same
// cells; a grid loads the file without trouble.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "ScratchFile.h"
#include "platform/Grid.h"
#include "platform/GridFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kvn::fuzz::ScratchFile file("ToolOffsets");
    const std::string& path = file.Path();
    if (size > 16384) return -1;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto rows = kvn::ParseCsv(text);
    if (kvn::ParseCsv(kvn::FormatCsv(rows)) != rows) {
        // An empty last row is not written; anything else must survive the round trip.
        auto trimmed = rows;
        while (!trimmed.empty() && trimmed.back().size() <= 1 &&
               (trimmed.back().empty() || trimmed.back()[0].empty()))
            trimmed.pop_back();
        if (kvn::ParseCsv(kvn::FormatCsv(trimmed)) != trimmed) std::abort();
    }
    file.Write(text);
    kvn::Grid grid(12, 8);
    kvn::LoadGridFile(grid, path);
    return 0;
}
