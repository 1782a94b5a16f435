#pragma once
// The table in the picture: the travel of X and Y from the machine limits.
#include "machine/MachineLimits.h"
#include "toolpath/PreviewScene.h"

namespace kvn {

SceneRect TableRect(const LimitsRec& limits);

} // namespace kvn
