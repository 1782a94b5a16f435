#pragma once
// Controller initialisation files: a list file of the function directory ("LOADER",
// "Simulation") names one function file per line; it becomes the include file "Tmp" that the
// link downloads after the controller's reset.
#include <optional>
#include <string>

namespace kvn {

inline constexpr const char* kLoaderList = "LOADER";
inline constexpr const char* kSimulationList = "Simulation";
inline constexpr const char* kIncludeFile = "Tmp";

struct IncludeList {
    std::string text;      // "#include\"<full path>\"" per listed file, lines ended by CR LF
    std::string motorInit; // full path of the listed file whose name holds "MOTORINI"
    int files = 0;
};

// nullopt when the list file cannot be read. funDir ends with a separator.
std::optional<IncludeList> BuildIncludeList(const std::string& funDir, const std::string& listName);

} // namespace kvn
