#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

// Writes content to a temporary file beside path, then renames it over path, so that
// readers never see a half-written file. Returns false when any step fails (the old file
// is then left as it was).
bool WriteFileAtomic(const std::string& path, std::string_view content);

// Reads a whole file as bytes; nullopt when it cannot be opened.
std::optional<std::string> ReadWholeFile(const std::string& path);

bool FileExists(const std::string& path); // a regular file
bool DirectoryExists(const std::string& path);

} // namespace kvn
