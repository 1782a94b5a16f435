#pragma once
// The station's state as plant monitoring publishes it.
#include "share/PlantState.h"

namespace kvn {

class Station;

PlantState PlantStateOf(Station& station);

} // namespace kvn
