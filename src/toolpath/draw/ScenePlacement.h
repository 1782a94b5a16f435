#pragma once
// Where the table and the panel lie in the picture: the travel of X and Y from the machine
// limits, and the panel on its field from the field offsets (a mirrored field counts X from
// the other end, so its panel lies to the left of the field origin).
#include "machine/Fields.h"
#include "machine/MachineLimits.h"
#include "toolpath/draw/PreviewScene.h"

namespace kvn {

SceneRect TableRect(const LimitsRec& limits);
// Length and width in millimetres.
SceneRect PanelRect(const FieldOffsets& offsets, int field, double length, double width);

} // namespace kvn
