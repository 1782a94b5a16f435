#pragma once
// The controller's function files: plain text files in the function directory.
#include <optional>
#include <string>
#include <vector>

namespace kvn {

// Names of the regular files in the directory, sorted; empty when it does not exist.
std::vector<std::string> ListFunctionFiles(const std::string& funDir);

std::optional<std::string> LoadFunctionFile(const std::string& path);
bool SaveFunctionFile(const std::string& path, const std::string& text);

} // namespace kvn
