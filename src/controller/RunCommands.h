#pragma once
// The commands of a run that carry the operator's value (see ControllerDialect.h for the rest).
#include <string>

namespace kvn::dialect {

// The feed-rate override of the run's coordinate system in per cent: "&1%" + digits (a whole
// number, no blank, as the controller reads it).
std::string FeedOverride(int percent);

} // namespace kvn::dialect
