#pragma once
// Named run lists: the run-list grid stored, data only, as a file in the run-list directory.
// The file name is the list's name as typed, without extension.
#include <optional>
#include <string>
#include <vector>

#include "platform/Grid.h"

namespace kvn {

inline constexpr const char* kLastListName = "0LastList";

// A name is usable when it is not blank, holds no control character (a line feed would split
// it in the list of names) and names a file directly inside the directory (no separators,
// not "." or "..").
bool IsRunListName(const std::string& name);

// The names of the files in the run-list directory, sorted; empty when it does not exist.
std::vector<std::string> ListRunLists(const std::string& dir);

// Each returns an error text for the operator, or nullopt on success. The station's own last
// list cannot be saved under its name: the next run would overwrite it.
std::optional<std::string> SaveRunList(const Grid& runList, const std::string& dir,
                                       const std::string& name);
std::optional<std::string> LoadRunList(Grid& runList, const std::string& dir,
                                       const std::string& name);
// Deletes every named list; names that are not usable are passed over.
int DeleteRunLists(const std::string& dir, const std::vector<std::string>& names);

} // namespace kvn
