#pragma once
// Small byte-text helpers (single-byte text; no locale).
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

std::string Trim(std::string_view s); // blanks at both ends
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string Upper(std::string_view s); // ASCII letters only; other bytes unchanged
bool IEquals(std::string_view a, std::string_view b);
bool StartsWith(std::string_view s, std::string_view prefix);
void ReplaceAll(std::string& s, std::string_view from, std::string_view to);
std::string RemoveBlanks(std::string_view s);
// The lines of a definition file, each trimmed. Unlike SplitLines (platform/FileScanner) a lone
// CR also ends a line, as files written on the controller's host have it; nothing after a final
// line end.
std::vector<std::string> TrimmedLines(std::string_view text);

} // namespace kvn
