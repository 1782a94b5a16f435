/*
 * Reads the whole file at once through ReadWholeFile, splits it into lines, and passes each line
 * in turn to the handler, which changes only its own copy.
 */
#include "platform/FileScanner.h"

#include "platform/AtomicFile.h"

namespace kvn {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Empty text gives no lines, and a final newline adds no empty line: "a\nb\n" gives two lines.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = next;
    }
    return lines;
}

bool ScanFile(const std::string& path, const LineHandler& handler) {
    auto data = ReadWholeFile(path);
    if (!data) return false;
    for (std::string& line : SplitLines(*data)) {
        if (handler) handler(line);
    }
    return true;
}

} // namespace kvn
