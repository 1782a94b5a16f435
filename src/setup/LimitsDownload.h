#pragma once
// The machine limits as controller settings: velocities, travel limits and following-error
// limits of motors 1..3, and the text of the function file "Limit_Parameters" that holds the
// same commands.
#include <string>
#include <vector>

#include "platform/Grid.h"

namespace kvn {

inline constexpr const char* kLimitParametersFile = "Limit_Parameters";

struct LimitsDownload {
    std::vector<std::string> commands; // in the order they are sent
    std::string fileText;              // lines ended by CR LF
};

// macLims: the 7-row limits grid, X/Y/Z values in columns 4..6; resolution: counts per mm
// of X, Y, Z.
LimitsDownload BuildLimitsDownload(const Grid& macLims, const double resolution[3]);

} // namespace kvn
