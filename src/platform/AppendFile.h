#pragma once
// Appending records to a log file that must survive a crash: each record is one line that
// reaches the disk whole or not at all.
#include <string>
#include <string_view>

namespace kvn {

// Appends line (without its line end) and a line feed to path with a single write, then
// forces the file to the disk. A last line left without its line feed by an earlier crash
// is cut off first, so that no record is ever glued to a torn one. A new or empty file gets
// firstLine (a heading, when not empty) in the same write. False when the file cannot be
// opened or written.
bool AppendLineDurable(const std::string& path, std::string_view line,
                       std::string_view firstLine = {});

} // namespace kvn
