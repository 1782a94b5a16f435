/*
 * Formats the run's feed-rate override; 50 gives "&1%50".
 */
#include "controller/RunCommands.h"

namespace kvn::dialect {

std::string FeedOverride(int percent) {
    return "&1%" + std::to_string(percent);
}

} // namespace kvn::dialect
