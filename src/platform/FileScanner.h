#pragma once
// Reads a text file line by line (CR LF or LF; a carriage return left at the end of a line
// is dropped) and hands each line, in order, to a handler that may change it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

using LineHandler = std::function<void(std::string& line)>;

// Returns false when the file cannot be opened (the handler is then never called).
bool ScanFile(const std::string& path, const LineHandler& handler);

// Splits text into lines with the same rules.
std::vector<std::string> SplitLines(std::string_view text);

} // namespace kvn
