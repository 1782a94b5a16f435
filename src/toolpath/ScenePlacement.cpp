/*
 * Gives the table's rectangle from the X and Y machine limits, each pair ordered low to high.
 */
#include "toolpath/ScenePlacement.h"

#include <algorithm>

namespace kvn {

SceneRect TableRect(const LimitsRec& limits) {
    return {
        std::min(limits.NegLim[0], limits.PosLim[0]), std::min(limits.NegLim[1], limits.PosLim[1]),
        std::max(limits.NegLim[0], limits.PosLim[0]), std::max(limits.NegLim[1], limits.PosLim[1])};
}

} // namespace kvn
