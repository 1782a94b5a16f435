// The grid file reader: any bytes parse, and what it parsed formats and parses back to the same
// cells; a grid loads the file without trouble.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Grid.h"
#include "platform/GridFile.h"

namespace {

std::string ScratchFile() {
    char dir[] = "/tmp/kvn_fuzz_grid_XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    return std::string(dir) + "/ToolOffsets";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ScratchFile();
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
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    kvn::Grid grid(12, 8);
    kvn::LoadGridFile(grid, path);
    return 0;
}
